#pragma once

#include "host/color.hpp"
#include "host/image.hpp"

#include <cstdint>
#include <vector>

namespace host {

// A picture that owns its RGBA pixels.
struct Picture {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Image image() const { return {rgba, width, height}; }
};

// What a tray icon without a picture shows: a rounded square outlined in `outline` and
// filled with the opposite shade, so that it stands out on light and dark panels alike.
Picture placeholder_picture(std::uint32_t size, Color outline);

// The pixels as StatusNotifierItem icons carry them: one 32-bit ARGB word per pixel,
// most significant byte first, alpha not premultiplied.
std::vector<std::uint8_t> argb32_big_endian(const Image& image);

} // namespace host
