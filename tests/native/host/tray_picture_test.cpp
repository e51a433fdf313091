#include "tray_picture.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

using host::Color;

std::array<std::uint8_t, 4> pixel(const host::Picture& picture, std::uint32_t x, std::uint32_t y) {
    const auto* at = &picture.rgba[(std::size_t{y} * picture.width + x) * 4];
    return {at[0], at[1], at[2], at[3]};
}

struct PlaceholderCase {
    std::uint32_t size;
    Color outline;
    std::uint8_t fill_shade;
};

class Placeholder : public testing::TestWithParam<PlaceholderCase> {};

// Outline in the theme's colour, the inside in the opposite shade, the corners left clear.
TEST_P(Placeholder, IsAnOutlinedSquareThatShowsOnAnyPanel) {
    const auto& param = GetParam();
    const auto picture = host::placeholder_picture(param.size, param.outline);
    ASSERT_EQ(picture.width, param.size);
    ASSERT_EQ(picture.height, param.size);
    ASSERT_EQ(picture.rgba.size(), std::size_t{param.size} * param.size * 4);

    EXPECT_EQ(pixel(picture, 0, 0)[3], 0);
    EXPECT_EQ(pixel(picture, param.size - 1, param.size - 1)[3], 0);

    const auto centre = pixel(picture, param.size / 2, param.size / 2);
    EXPECT_EQ(centre[0], param.fill_shade);
    EXPECT_GT(centre[3], 128);

    std::size_t outline = 0;
    for (std::uint32_t y = 0; y < param.size; ++y) {
        for (std::uint32_t x = 0; x < param.size; ++x) {
            const auto p = pixel(picture, x, y);
            const auto near = [](std::uint8_t a, std::uint8_t b) { return a + 2 >= b && b + 2 >= a; };
            if (p[3] == 255 && near(p[0], param.outline.red) && near(p[1], param.outline.green) &&
                near(p[2], param.outline.blue)) {
                ++outline;
            }
        }
    }
    EXPECT_GE(outline, param.size) << "the outline runs round the square";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Placeholder,
                         testing::Values(PlaceholderCase{16, {0, 0, 0}, 255},
                                         PlaceholderCase{22, {255, 255, 255}, 0},
                                         PlaceholderCase{24, {46, 51, 54}, 255},
                                         PlaceholderCase{48, {230, 230, 230}, 0}));

TEST(Argb32BigEndian, PutsAlphaFirstAndKeepsTheChannelsUnscaled) {
    const std::uint8_t rgba[] = {0x11, 0x22, 0x33, 0x44, 0xaa, 0xbb, 0xcc, 0xff};
    const auto argb = host::argb32_big_endian(host::Image{rgba, 2, 1});
    EXPECT_EQ(argb, (std::vector<std::uint8_t>{0x44, 0x11, 0x22, 0x33, 0xff, 0xaa, 0xbb, 0xcc}));
}

} // namespace
