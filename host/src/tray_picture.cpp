/*
 * Draws tray pictures with cairo and converts pixels between the formats involved. Each drawing
 * goes onto a square ARGB32 image surface, and picture_of turns cairo's premultiplied native words
 * into plain RGBA bytes. scaled_picture first packs RGBA into premultiplied words so that cairo
 * can filter them. argb32_big_endian only reorders bytes.
 */
#include "tray_picture.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace host {

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

constexpr double dark = 0.12;
constexpr double light = 0.95;

// Fills a disc of radius outer, with a hole of radius inner when inner is positive. The inner arc
// runs the other way, so under cairo's default winding rule the hole stays empty.
void ring(cairo_t* cairo, double centre, double outer, double inner, double shade) {
    cairo_new_path(cairo);
    cairo_arc(cairo, centre, centre, outer, 0, 2 * M_PI);
    if (inner > 0) {
        cairo_new_sub_path(cairo);
        cairo_arc_negative(cairo, centre, centre, inner, 2 * M_PI, 0);
    }
    cairo_set_source_rgb(cairo, shade, shade, shade);
    cairo_fill(cairo);
}

// Cairo keeps premultiplied ARGB in native words; a picture has plain RGBA bytes.
Picture picture_of(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    // Only the width is read: every surface here is square, so it serves as both sides.
    const auto size = static_cast<std::uint32_t>(cairo_image_surface_get_width(surface));
    Picture picture{std::vector<std::uint8_t>(std::size_t{size} * size * 4), size, size};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (std::uint32_t x = 0; x < size; ++x) {
            const std::uint32_t word = row[x];
            const std::uint32_t alpha = word >> 24;
            auto* out = &picture.rgba[(std::size_t{y} * size + x) * 4];
            for (int channel = 0; channel < 3; ++channel) {
                // Channel 0 (red) sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7 of
                // the native word.
                const std::uint32_t premultiplied = (word >> (16 - 8 * channel)) & 0xff;
                // Undoes premultiplication with rounding: 64 at alpha 128 gives (64·255+64)/128 =
                // 128. A fully transparent pixel becomes black.
                out[channel] = alpha == 0 ? 0 : static_cast<std::uint8_t>((premultiplied * 255 + alpha / 2) / alpha);
            }
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return picture;
}

} // namespace

Picture placeholder_picture(std::uint32_t size) {
    const int side = static_cast<int>(size);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side), cairo_surface_destroy);
    Context cairo(cairo_create(surface.get()), cairo_destroy);

    // The light ring covers a fifth more than the dark one round it: a dark panel, which
    // shows only the light ring, sees no less of the mark than a light panel does.
    const double centre = size / 2.0;
    const double outer = centre - size / 16.0;
    // The dark band is at least 1.5 pixels wide, and a tenth of the size from 15 pixels up.
    const double middle = outer - std::max(1.5, size / 10.0);
    // Makes the light ring's area 1.2 times the dark ring's. At size 32: outer 14, middle 10.8,
    // inner √21.41 ≈ 4.63. When middle is too small, inner clamps to 0 and the light part becomes
    // a full disc.
    const double inner = std::sqrt(std::max(0.0, middle * middle - 1.2 * (outer * outer - middle * middle)));
    // The light ring is laid over the edge of the dark one, so no seam shows between them.
    ring(cairo.get(), centre, outer, (middle + inner) / 2, dark);
    ring(cairo.get(), centre, middle, inner, light);
    return picture_of(surface.get());
}

Picture scaled_picture(const Image& image, std::uint32_t size) {
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    Surface source(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    unsigned char* data = cairo_image_surface_get_data(source.get());
    const int stride = cairo_image_surface_get_stride(source.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* in = &image.rgba[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
            const std::uint32_t alpha = in[3];
            // Premultiplies with rounding: 200 at alpha 128 becomes (25600+127)/255 = 100.
            const auto premultiplied = [alpha](std::uint8_t value) { return (value * alpha + 127) / 255; };
            row[x] = alpha << 24 | premultiplied(in[0]) << 16 | premultiplied(in[1]) << 8 | premultiplied(in[2]);
        }
    }
    cairo_surface_mark_dirty(source.get());

    const int side = static_cast<int>(size);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side), cairo_surface_destroy);
    Context cairo(cairo_create(surface.get()), cairo_destroy);
    // Each axis is scaled on its own, so a non-square image is stretched to fill the square.
    cairo_scale(cairo.get(), static_cast<double>(size) / width, static_cast<double>(size) / height);
    cairo_set_source_surface(cairo.get(), source.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo.get()), CAIRO_FILTER_GOOD);
    // Padded, so that the edges blend with themselves rather than with nothing.
    cairo_pattern_set_extend(cairo_get_source(cairo.get()), CAIRO_EXTEND_PAD);
    cairo_paint(cairo.get());
    return picture_of(surface.get());
}

std::vector<std::uint8_t> argb32_big_endian(const Image& image) {
    std::vector<std::uint8_t> argb(image.rgba.size());
    // Moves alpha to the front of each pixel, so bytes 10 20 30 40 become 40 10 20 30. A trailing
    // partial pixel stays zero.
    for (std::size_t at = 0; at + 3 < image.rgba.size(); at += 4) {
        argb[at] = image.rgba[at + 3];
        argb[at + 1] = image.rgba[at];
        argb[at + 2] = image.rgba[at + 1];
        argb[at + 3] = image.rgba[at + 2];
    }
    return argb;
}

} // namespace host
