/*
 * Checks the two generated icon images against sampled points of their design and against each
 * other. The 256-pixel tray image is probed at fixed points and the 32-pixel window image at
 * eighth-scale points. The window image must equal the tray image averaged over 8 × 8 blocks, and
 * every pixel of both must be fully opaque. The colours and pixel_at come from the pixels helper.
 */
#include "context/images.hpp"
#include "pixels.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// One sampled point: a label for failure messages, its coordinates, and the colour expected there.
struct Probe {
    const char* what;
    std::uint32_t x, y;
    Rgba colour;
};

// Points of the 256-pixel design well inside each shape, away from antialiased edges.
const std::vector<Probe> design_probes = {
    {"background, top left", 5, 5, cream},
    {"background above the square", 128, 12, cream},
    {"background right of the square", 245, 128, cream},
    {"outline, left edge", 25, 128, brown},
    {"outline, top edge", 128, 25, brown},
    {"outline, right edge", 231, 128, brown},
    {"outline, bottom edge", 128, 231, brown},
    {"background beyond the rounded corner", 24, 24, cream},
    {"square fill, left", 50, 128, yellow},
    {"square fill, bottom", 128, 210, yellow},
    {"Z top bar", 100, 102, brown},
    {"Z bottom bar", 150, 174, brown},
    {"Z diagonal", 126, 138, brown},
    {"left of the diagonal", 100, 130, yellow},
    {"right of the diagonal", 155, 150, yellow},
    {"disc centre", 184, 71, pink},
    {"disc, upper right", 205, 50, pink},
    {"end of the top bar", 164, 100, brown},
    {"disc against the end of the top bar", 166, 100, pink},
};

TEST(TrayImage, ShowsTheDesign) {
    const auto image = brelloc::tray_image();
    for (const auto& probe : design_probes) {
        EXPECT_EQ(pixel_at(image, probe.x, probe.y), probe.colour) << probe.what;
    }
}

// Coordinates are in the 32-pixel image; for example, (13, 12) stands for the tray block x
// 104–111, y 96–103.
TEST(WindowImage, ShowsTheDesignAtAnEighthOfTheSize) {
    const auto image = brelloc::window_image();
    const std::vector<Probe> probes = {
        {"background", 0, 0, cream},  {"square fill", 5, 16, yellow},
        {"Z top bar", 13, 12, brown}, {"Z bottom bar", 18, 21, brown},
        {"disc", 23, 8, pink},
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(pixel_at(image, probe.x, probe.y), probe.colour) << probe.what;
    }
}

// Smoothing: each small pixel is the average of the 8 by 8 block it stands for.
TEST(WindowImage, IsTheTrayImageScaledDownWithSmoothing) {
    const auto small = brelloc::window_image();
    const auto large = brelloc::tray_image();
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            // Only red, green and blue are summed; alpha is checked by the opacity test.
            int sum[3] = {0, 0, 0};
            for (std::uint32_t dy = 0; dy < 8; ++dy) {
                for (std::uint32_t dx = 0; dx < 8; ++dx) {
                    const auto p = pixel_at(large, x * 8 + dx, y * 8 + dy);
                    sum[0] += p.red;
                    sum[1] += p.green;
                    sum[2] += p.blue;
                }
            }
            const auto p = pixel_at(small, x, y);
            const int got[3] = {p.red, p.green, p.blue};
            for (int c = 0; c < 3; ++c) {
                // Each sum covers 64 pixels, so comparing got × 64 with it avoids division. The
                // allowed gap of 2 × 64 lets each channel differ from the exact block average by
                // at most 2, which leaves room for rounding.
                ASSERT_LE(std::abs(got[c] * 64 - sum[c]), 2 * 64) << "at " << x << ", " << y;
            }
        }
    }
}

TEST(Images, AreOpaqueEverywhere) {
    for (const auto& image : {brelloc::window_image(), brelloc::tray_image()}) {
        // The size is asserted first so that the alpha loop covers exactly width × height pixels.
        // Alpha is every fourth byte, starting at index 3.
        ASSERT_EQ(image.rgba.size(), std::size_t(image.width) * image.height * 4);
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
            ASSERT_EQ(image.rgba[i], 255) << "pixel " << i / 4 << " of " << image.width;
        }
    }
}

} // namespace
