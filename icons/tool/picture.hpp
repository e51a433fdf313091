#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The application picture, drawn at its design size of 256 by 256 pixels.
Surface draw_picture();

// `picture` scaled with smoothing to `size` by `size` pixels.
Surface scale_picture(cairo_surface_t* picture, int size);

// The surface as packed RGBA rows, top row first. Fails unless every pixel is opaque.
std::vector<std::uint8_t> rgba_pixels(cairo_surface_t* surface);

std::vector<std::uint8_t> png_bytes(cairo_surface_t* surface);
