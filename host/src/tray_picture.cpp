#include "tray_picture.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace host {

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void rounded_square(cairo_t* cairo, double from, double side, double radius) {
    const double to = from + side;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, to - radius, from + radius, radius, -M_PI / 2, 0);
    cairo_arc(cairo, to - radius, to - radius, radius, 0, M_PI / 2);
    cairo_arc(cairo, from + radius, to - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cairo, from + radius, from + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

Color opposite_shade(Color colour) {
    const double luminance = 0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue;
    return luminance < 127.5 ? Color{255, 255, 255} : Color{0, 0, 0};
}

void set_source(cairo_t* cairo, Color colour, double alpha) {
    cairo_set_source_rgba(cairo, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, alpha);
}

} // namespace

Picture placeholder_picture(std::uint32_t size, Color outline) {
    const int side = static_cast<int>(size);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side), cairo_surface_destroy);
    Context cairo(cairo_create(surface.get()), cairo_destroy);

    const double line = std::max(1.5, size / 10.0);
    const double margin = size / 8.0 + line / 2;
    rounded_square(cairo.get(), margin, size - 2 * margin, size / 6.0);
    set_source(cairo.get(), opposite_shade(outline), 0.85);
    cairo_fill_preserve(cairo.get());
    set_source(cairo.get(), outline, 1);
    cairo_set_line_width(cairo.get(), line);
    cairo_stroke(cairo.get());
    cairo_surface_flush(surface.get());

    // Cairo keeps premultiplied ARGB in native words; the picture wants plain RGBA bytes.
    Picture picture{std::vector<std::uint8_t>(std::size_t{size} * size * 4), size, size};
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (std::uint32_t y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (std::uint32_t x = 0; x < size; ++x) {
            const std::uint32_t word = row[x];
            const std::uint32_t alpha = word >> 24;
            auto* out = &picture.rgba[(std::size_t{y} * size + x) * 4];
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint32_t premultiplied = (word >> (16 - 8 * channel)) & 0xff;
                out[channel] = alpha == 0 ? 0 : static_cast<std::uint8_t>((premultiplied * 255 + alpha / 2) / alpha);
            }
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return picture;
}

std::vector<std::uint8_t> argb32_big_endian(const Image& image) {
    std::vector<std::uint8_t> argb(image.rgba.size());
    for (std::size_t at = 0; at + 3 < image.rgba.size(); at += 4) {
        argb[at] = image.rgba[at + 3];
        argb[at + 1] = image.rgba[at];
        argb[at + 2] = image.rgba[at + 1];
        argb[at + 3] = image.rgba[at + 2];
    }
    return argb;
}

} // namespace host
