#include "tray_picture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

std::array<std::uint8_t, 4> pixel(const host::Picture& picture, std::uint32_t x, std::uint32_t y) {
    const auto* at = &picture.rgba[(std::size_t{y} * picture.width + x) * 4];
    return {at[0], at[1], at[2], at[3]};
}

// The pixels that a person tells from a grey panel of this shade (0 to 255) once the picture
// is laid over it: those whose brightness differs from the panel's by a quarter or more.
std::size_t visible_on(const host::Picture& picture, double panel) {
    std::size_t visible = 0;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const auto p = pixel(picture, x, y);
            const double alpha = p[3] / 255.0;
            const double brightness = (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) * alpha + panel * (1 - alpha);
            if (std::abs(brightness - panel) >= 255 / 4.0) ++visible;
        }
    }
    return visible;
}

class Placeholder : public testing::TestWithParam<std::uint32_t> {};

// A dark panel sees at least as much of the mark as a light one, and both see a good part of
// it; the corners stay clear so the mark keeps its round shape.
TEST_P(Placeholder, ShowsAsMuchOnABlackPanelAsOnAWhiteOne) {
    const std::uint32_t size = GetParam();
    const auto picture = host::placeholder_picture(size);
    ASSERT_EQ(picture.width, size);
    ASSERT_EQ(picture.height, size);
    ASSERT_EQ(picture.rgba.size(), std::size_t{size} * size * 4);
    EXPECT_EQ(pixel(picture, 0, 0)[3], 0);
    EXPECT_EQ(pixel(picture, size - 1, size - 1)[3], 0);

    const std::size_t on_black = visible_on(picture, 0);
    const std::size_t on_white = visible_on(picture, 255);
    EXPECT_GE(on_black, on_white) << on_black << " pixels show on black, " << on_white << " on white";
    EXPECT_GE(on_white, std::size_t{size} * size / 5) << on_white << " pixels show on white";
}

// The sizes offered to StatusNotifierItem areas, and sizes that XEmbed trays ask for besides.
std::vector<std::uint32_t> tray_sizes() {
    std::vector<std::uint32_t> sizes(std::begin(host::pixmap_sizes), std::end(host::pixmap_sizes));
    sizes.insert(sizes.end(), {18, 20, 64});
    return sizes;
}

INSTANTIATE_TEST_SUITE_P(TraySizes, Placeholder, testing::ValuesIn(tray_sizes()));

TEST(Argb32BigEndian, PutsAlphaFirstAndKeepsTheChannelsUnscaled) {
    const std::uint8_t rgba[] = {0x11, 0x22, 0x33, 0x44, 0xaa, 0xbb, 0xcc, 0xff};
    const auto argb = host::argb32_big_endian(host::Image{rgba, 2, 1});
    EXPECT_EQ(argb, (std::vector<std::uint8_t>{0x44, 0x11, 0x22, 0x33, 0xff, 0xaa, 0xbb, 0xcc}));
}

} // namespace

class Scaled : public testing::TestWithParam<std::uint32_t> {};

// A picture scaled down keeps its colours and where they lie: here an opaque yellow left
// half beside a clear right half.
TEST_P(Scaled, KeepsColoursAndWhereTheyLie) {
    constexpr std::uint32_t side = 256;
    std::vector<std::uint8_t> rgba(side * side * 4, 0);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side / 2; ++x) {
            auto* at = &rgba[(std::size_t{y} * side + x) * 4];
            at[0] = 0xff, at[1] = 0xcc, at[2] = 0x4d, at[3] = 0xff;
        }
    }
    const std::uint32_t size = GetParam();
    const auto picture = host::scaled_picture(host::Image{rgba, side, side}, size);
    ASSERT_EQ(picture.width, size);
    ASSERT_EQ(picture.height, size);
    ASSERT_EQ(picture.rgba.size(), std::size_t{size} * size * 4);
    const auto left = pixel(picture, 1, size / 2);
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_NEAR(left[channel], (std::array<int, 4>{0xff, 0xcc, 0x4d, 0xff})[channel], 1) << "channel " << channel;
    }
    EXPECT_EQ(pixel(picture, 0, 0)[3], 0xff) << "the corner keeps its opacity";
    EXPECT_EQ(pixel(picture, size - 2, size / 2)[3], 0);
}

INSTANTIATE_TEST_SUITE_P(TraySizes, Scaled, testing::ValuesIn(host::pixmap_sizes));
