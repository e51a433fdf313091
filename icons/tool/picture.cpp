/*
 * Draws the application picture with cairo, scales it, and turns surfaces into raw RGBA or PNG
 * bytes. draw_picture paints the background, the outline and inner rounded squares, a disc and a Z
 * in that order, each over what came before. Its 256-pixel result is the input of scale_picture.
 * Both producers flush their surfaces so that rgba_pixels and png_bytes, which read finished
 * surfaces, see every pixel. Surfaces and contexts are owned through unique_ptr deleters that call
 * cairo's destroy functions.
 */
#include "picture.hpp"

#include <numbers>
#include <stdexcept>

namespace {

constexpr int design_size = 256;

struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Splits 0xRRGGBB into channels from 0 to 1; e.g. 0xffcc4d gives 1.0, 0.8 and about 0.302.
void set_colour(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                         (rgb & 0xff) / 255.0);
}

// The corners are traced clockwise from the top right, with y growing downward. The new sub-path
// keeps cairo_arc from joining the first arc to an earlier current point.
void rounded_square(cairo_t* cr, double from, double to, double radius) {
    const double half_pi = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, to - radius, from + radius, radius, -half_pi, 0);
    cairo_arc(cr, to - radius, to - radius, radius, 0, half_pi);
    cairo_arc(cr, from + radius, to - radius, radius, half_pi, 2 * half_pi);
    cairo_arc(cr, from + radius, from + radius, radius, 2 * half_pi, 3 * half_pi);
    cairo_close_path(cr);
}

// A Z from 88 to 165 across and 92 to 184 down. The bars are 20 high; the diagonal's edges
// are 28 apart along a row, which makes it about 20 thick at its slope.
void letter_z(cairo_t* cr) {
    const double left = 88, right = 165, top = 92, bottom = 184, bar = 20, offset = 28;
    cairo_move_to(cr, left, top);
    cairo_line_to(cr, right, top);
    cairo_line_to(cr, right, top + bar);
    // The diagonal meets the bottom bar at 88 + 28 = 116 across.
    cairo_line_to(cr, left + offset, bottom - bar);
    cairo_line_to(cr, right, bottom - bar);
    cairo_line_to(cr, right, bottom);
    cairo_line_to(cr, left, bottom);
    cairo_line_to(cr, left, bottom - bar);
    // The diagonal meets the top bar at 165 - 28 = 137 across.
    cairo_line_to(cr, right - offset, top + bar);
    cairo_line_to(cr, left, top + bar);
    cairo_close_path(cr);
}

// cairo returns an error surface rather than null on failure, so the status check is what detects
// it.
Surface new_surface(int size) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot create a drawing surface");
    }
    return surface;
}

} // namespace

Surface draw_picture() {
    constexpr std::uint32_t cream = 0xfff8e8, yellow = 0xffcc4d, brown = 0x2a2118, pink = 0xff8fa3;
    auto surface = new_surface(design_size);
    Context cr(cairo_create(surface.get()));

    set_colour(cr.get(), cream);
    cairo_paint(cr.get());

    // The outline is the outer square showing around the inner one, 10 pixels wide.
    rounded_square(cr.get(), 20, 236, 49);
    set_colour(cr.get(), brown);
    cairo_fill(cr.get());
    // Both squares share corner centres, 20 + 49 = 30 + 39 = 69, so the outline stays 10 wide
    // around the corners too.
    rounded_square(cr.get(), 30, 226, 39);
    set_colour(cr.get(), yellow);
    cairo_fill(cr.get());

    // The disc goes first so that the Z's top bar stays whole where the two meet.
    cairo_arc(cr.get(), 184, 71, 36, 0, 2 * std::numbers::pi);
    set_colour(cr.get(), pink);
    cairo_fill(cr.get());

    letter_z(cr.get());
    set_colour(cr.get(), brown);
    cairo_fill(cr.get());

    // The flush makes the drawn pixels visible to code that reads the surface's data directly.
    cairo_surface_flush(surface.get());
    return surface;
}

Surface scale_picture(cairo_surface_t* picture, int size) {
    auto surface = new_surface(size);
    Context cr(cairo_create(surface.get()));
    // The source's width sets the factor; e.g. 32 / 256 = 0.125.
    const double factor = static_cast<double>(size) / cairo_image_surface_get_width(picture);
    cairo_scale(cr.get(), factor, factor);
    cairo_set_source_surface(cr.get(), picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    // Padding keeps the edge pixels from blending with transparent black.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    // SOURCE replaces the destination pixels instead of blending them over the new surface's
    // transparent contents.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cairo_surface_flush(surface.get());
    return surface;
}

// cairo stores ARGB32 pixels as native-endian 32-bit words with premultiplied colour. For an
// opaque pixel the premultiplied values equal the plain ones, so once alpha is checked the
// channels can be copied as they are.
std::vector<std::uint8_t> rgba_pixels(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Rows are addressed by stride, which may be longer than width * 4.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = row[x];
            if (argb >> 24 != 0xff) {
                throw std::runtime_error("the picture has a pixel that is not opaque");
            }
            // E.g. 0xffffcc4d becomes ff cc 4d ff.
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(argb >> 16),
                                     static_cast<std::uint8_t>(argb >> 8),
                                     static_cast<std::uint8_t>(argb), 0xff});
        }
    }
    return rgba;
}

std::vector<std::uint8_t> png_bytes(cairo_surface_t* surface) {
    std::vector<std::uint8_t> bytes;
    // A lambda without captures converts to cairo's plain write-function pointer; the vector
    // reaches it through `closure`.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface, append, &bytes) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot encode the picture as PNG");
    }
    return bytes;
}
