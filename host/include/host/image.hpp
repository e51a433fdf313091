#pragma once

#include <cstdint>
#include <span>

namespace host {

// Packed RGBA rows, top row first, pointing at constant data.
struct Image {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

} // namespace host
