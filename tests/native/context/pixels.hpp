/*
 * Test helpers for RGBA pixels: a comparable colour that gtest can print, a read of one pixel from
 * a `host::Image` byte buffer, and named opaque colours built from 24-bit hex values.
 */
#pragma once

#include "host/image.hpp"

#include <cstdint>
#include <ostream>

struct Rgba {
    std::uint8_t red, green, blue, alpha;
    bool operator==(const Rgba&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& colour) {
    return out << "rgba(" << int(colour.red) << ", " << int(colour.green) << ", "
               << int(colour.blue) << ", " << int(colour.alpha) << ")";
}

inline constexpr Rgba opaque(std::uint32_t rgb) {
    // Each cast keeps the low eight bits, so `0xff8fa3` gives red 0xff, green 0x8f, blue 0xa3 and
    // alpha 255.
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
}

inline Rgba pixel_at(const host::Image& image, std::uint32_t x, std::uint32_t y) {
    // Pixels are four bytes each, row after row. With width 4, the pixel (2, 1) starts at byte
    // (1*4+2)*4 = 24. Widening `y` to `size_t` keeps the product from being computed in 32 bits.
    const auto* p = image.rgba.data() + (std::size_t(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline constexpr Rgba cream = opaque(0xfff8e8);
inline constexpr Rgba yellow = opaque(0xffcc4d);
inline constexpr Rgba brown = opaque(0x2a2118);
inline constexpr Rgba pink = opaque(0xff8fa3);
