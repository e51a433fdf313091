#pragma once

#include <cstdint>

namespace host {

// A colour with 8-bit channels.
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool operator==(const Color&) const = default;
};

} // namespace host
