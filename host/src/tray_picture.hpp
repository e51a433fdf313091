#pragma once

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

// The sizes at which a StatusNotifierItem offers its picture, besides any larger size the
// picture has; the area picks the one nearest to its own.
inline constexpr std::uint32_t pixmap_sizes[] = {16, 22, 24, 32, 48};

// What a tray icon without a picture shows: a light ring inside a dark one, so that one
// of the two stands out on any panel, light or dark.
Picture placeholder_picture(std::uint32_t size);

// The image drawn smoothly into a square of `size` pixels.
Picture scaled_picture(const Image& image, std::uint32_t size);

// The pixels as StatusNotifierItem icons carry them: one 32-bit ARGB word per pixel,
// most significant byte first, alpha not premultiplied.
std::vector<std::uint8_t> argb32_big_endian(const Image& image);

} // namespace host
