/*
 * Reads the compiled 32-bit `.res` file named by `WINDOWS_RESOURCES` once for the suite and splits
 * it into entries keyed by type, name and language. It then checks the exact set of entries and
 * decodes the version resource into a tree of blocks to compare its fixed and string fields. It
 * also walks the icon group to decode each PNG icon with libpng and compares the smallest and
 * largest icons with `brelloc`'s window and tray images. Last, it searches the manifest text for
 * one Common Controls dependency.
 */
#include "context/images.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Standard Windows resource type ordinals; 1033 is the US English language identifier.
constexpr std::uint16_t rt_icon = 3, rt_group_icon = 14, rt_version = 16, rt_manifest = 24;
constexpr std::uint16_t english_us = 1033;

// Little-endian read that throws `std::out_of_range` instead of reading past the data; the bytes
// 0x34 0x12 give 0x1234.
std::uint16_t word(std::span<const std::uint8_t> data, std::size_t at) {
    if (at + 2 > data.size()) {
        throw std::out_of_range("read past the end");
    }
    return std::uint16_t(data[at] | data[at + 1] << 8);
}

std::uint32_t dword(std::span<const std::uint8_t> data, std::size_t at) {
    // The low word comes first, matching the little-endian layout.
    return word(data, at) | std::uint32_t(word(data, at + 2)) << 16;
}

std::size_t align4(std::size_t at) {
    // Rounds up to a multiple of four: 5 becomes 8 and 8 stays 8.
    return (at + 3) & ~std::size_t(3);
}

// A resource type or name: an ordinal, or text, which these resources never use.
std::uint16_t ordinal(std::span<const std::uint8_t> data, std::size_t& at) {
    // An ordinal is the marker word 0xffff followed by its value, four bytes in all, and `at` is
    // advanced past both.
    if (word(data, at) != 0xffff) {
        throw std::runtime_error("named resources are not expected");
    }
    const auto value = word(data, at + 2);
    at += 4;
    return value;
}

struct ResourceKey {
    std::uint16_t type, name, language;
    auto operator<=>(const ResourceKey&) const = default;
};

// The entries of a 32-bit .res file by type, name and language (the leading empty entry
// left out).
std::map<ResourceKey, Bytes> read_res_file(const Bytes& file) {
    std::map<ResourceKey, Bytes> resources;
    std::size_t at = 0;
    // Each entry is a header followed by its data. The header holds the data size, the header
    // size, the type and name ordinals, then aligned version, flag and language fields.
    while (at < file.size()) {
        const auto data_size = dword(file, at);
        const auto header_size = dword(file, at + 4);
        std::size_t field = at + 8;
        const auto type = ordinal(file, field);
        const auto name = ordinal(file, field);
        // Aligns after the name, then skips the four-byte data version and the two-byte memory
        // flags to reach the language word.
        field = align4(field) + 4 + 2; // data version, memory flags
        const auto language = word(file, field);
        // The data begins `header_size` bytes from the start of the entry, not where field parsing
        // stopped.
        const auto data = at + header_size;
        if (data + data_size > file.size()) {
            throw std::runtime_error("truncated resource");
        }
        // The leading entry has type 0 and is left out of the map.
        if (type != 0) {
            resources[{type, name, language}] =
                Bytes(file.begin() + data, file.begin() + data + data_size);
        }
        // Entries start on four-byte boundaries, so padding after odd-sized data is skipped.
        at = align4(data + data_size);
    }
    return resources;
}

// One block of a version resource: key, value and child blocks.
struct VersionBlock {
    std::u16string key;
    Bytes value;
    bool text = false;
    std::vector<VersionBlock> children;

    // Returns the first child with that key, or throws, so a missing block fails the test without
    // a null check.
    const VersionBlock& child(std::u16string_view name) const {
        for (const auto& block : children) {
            if (block.key == name) {
                return block;
            }
        }
        throw std::runtime_error("missing version block");
    }
    // Decodes little-endian UTF-16 pairs and drops trailing NULs. A final odd byte is ignored.
    std::u16string text_value() const {
        std::u16string out;
        for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
            out += char16_t(value[i] | value[i + 1] << 8);
        }
        while (!out.empty() && out.back() == u'\0') {
            out.pop_back();
        }
        return out;
    }
};

VersionBlock read_version_block(std::span<const std::uint8_t> data, std::size_t at) {
    // `length` counts this block and all its children. `value_length` counts 16-bit units for text
    // blocks (type word 1) and bytes otherwise.
    const auto length = word(data, at);
    const auto value_length = word(data, at + 2);
    VersionBlock block;
    block.text = word(data, at + 4) == 1;
    std::size_t field = at + 6;
    // The key is read up to its NUL terminator, and `word` throws if none appears before the end.
    for (char16_t c; (c = char16_t(word(data, field))) != 0; field += 2) {
        block.key += c;
    }
    // Steps past the terminator and pads to four bytes, where the value begins.
    field = align4(field + 2);
    const std::size_t value_bytes = block.text ? value_length * 2u : value_length;
    const auto end = at + length;
    // Both the block and its value must fit, so a bad length throws before any copy.
    if (end > data.size() || field + value_bytes > end) {
        throw std::runtime_error("bad version block");
    }
    block.value.assign(data.begin() + field, data.begin() + field + value_bytes);
    // Children fill the rest of the block after the padded value, each starting on a four-byte
    // boundary.
    for (field = align4(field + value_bytes); field < end;) {
        const auto child_length = word(data, field);
        // A zero length would leave `field` unchanged and loop for ever, so it throws.
        if (child_length == 0) {
            throw std::runtime_error("empty version block");
        }
        block.children.push_back(read_version_block(data, field));
        field = align4(field + child_length);
    }
    return block;
}

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    Bytes rgba;
};

// Uses libpng's simplified API. The format is set to 8-bit RGBA after the header is read, so the
// finish step converts to that. A row stride of 0 means tightly packed rows in the buffer sized by
// `PNG_IMAGE_SIZE`.
DecodedPng decode_png(const Bytes& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        throw std::runtime_error(image.message);
    }
    image.format = PNG_FORMAT_RGBA;
    DecodedPng decoded{image.width, image.height, Bytes(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
        throw std::runtime_error(image.message);
    }
    return decoded;
}

class WindowsResources : public testing::Test {
  protected:
    // Runs once for the whole suite, and every test reads the shared `resources_` map.
    static void SetUpTestSuite() {
        std::ifstream file(WINDOWS_RESOURCES, std::ios::binary);
        ASSERT_TRUE(file) << WINDOWS_RESOURCES;
        const Bytes bytes{std::istreambuf_iterator<char>(file), {}};
        resources_ = read_res_file(bytes);
    }
    // Only US English entries are looked up; `at` throws if the entry is absent.
    static const Bytes& resource(std::uint16_t type, std::uint16_t name) {
        return resources_.at({type, name, english_us});
    }
    static inline std::map<ResourceKey, Bytes> resources_;
};

TEST_F(WindowsResources, HoldExactlyVersionIconsAndManifestInUsEnglish) {
    std::vector<ResourceKey> keys;
    for (const auto& [key, data] : resources_) {
        keys.push_back(key);
    }
    // The map iterates in ascending type, then name, then language order, so the expected list is
    // written in that order and must match exactly.
    EXPECT_EQ(keys, (std::vector<ResourceKey>{{rt_icon, 1, english_us},
                                              {rt_icon, 2, english_us},
                                              {rt_icon, 3, english_us},
                                              {rt_group_icon, 32512, english_us},
                                              {rt_version, 1, english_us},
                                              {rt_manifest, 1, english_us}}));
}

TEST_F(WindowsResources, VersionBlockCarriesTheIdentity) {
    const auto root = read_version_block(resource(rt_version, 1), 0);
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    // The fixed part is 52 bytes, the thirteen 32-bit fields listed below.
    ASSERT_EQ(root.value.size(), 52u);
    const std::vector<std::uint32_t> expected_fixed = {
        0xfeef04bd,                // signature
        0x00010000,                // structure version
        0x00000001, 0x00000000,    // file version 0.1.0.0: major.minor, then patch.build
        0x00000001, 0x00000000,    // product version 0.1.0.0
        0x3f,       0,             // flags mask, flags
        0x40004,    1,          0, // operating system, file type, subtype
        0,          0,             // date
    };
    for (std::size_t i = 0; i < expected_fixed.size(); ++i) {
        EXPECT_EQ(dword(root.value, i * 4), expected_fixed[i]) << "fixed field " << i;
    }

    // The table key is language 0000 with code page 04b0 (1200, UTF-16), matching the translation
    // checked at the end.
    const auto& table = root.child(u"StringFileInfo").child(u"000004b0");
    const std::vector<std::pair<std::u16string, std::u16string>> expected_strings = {
        {u"CompanyName", u"quarnelle"}, {u"FileDescription", u"꼬닥시계"},
        {u"FileVersion", u"0.1.0"},     {u"ProductName", u"꼬닥시계"},
        {u"ProductVersion", u"0.1.0"},
    };
    ASSERT_EQ(table.children.size(), expected_strings.size());
    for (std::size_t i = 0; i < expected_strings.size(); ++i) {
        EXPECT_EQ(table.children[i].key, expected_strings[i].first);
        EXPECT_TRUE(table.children[i].text);
        EXPECT_EQ(table.children[i].text_value(), expected_strings[i].second);
    }

    const auto& translation = root.child(u"VarFileInfo").child(u"Translation");
    ASSERT_EQ(translation.value.size(), 4u);
    EXPECT_EQ(word(translation.value, 0), 0x0000);
    EXPECT_EQ(word(translation.value, 2), 0x04b0);
}

TEST_F(WindowsResources, IconGroupHoldsThreePngImages) {
    const auto& group = resource(rt_group_icon, 32512);
    // The group header holds a reserved word, then type 1 for icons, then the image count. Entries
    // of 14 bytes follow from offset 6, with width and height bytes, bit count at +6, byte count
    // at +8 and resource id at +12.
    ASSERT_EQ(word(group, 2), 1); // icons
    ASSERT_EQ(word(group, 4), 3);
    const std::uint32_t sizes[] = {32, 128, 256};
    for (std::uint16_t i = 0; i < 3; ++i) {
        const std::size_t entry = 6 + 14 * i;
        const auto id = word(group, entry + 12);
        EXPECT_EQ(id, i + 1);
        // Width and height are stored modulo 256, so the 256-pixel icon records 0 and the others
        // record their size.
        EXPECT_EQ(group[entry], sizes[i] % 256);
        EXPECT_EQ(group[entry + 1], sizes[i] % 256);
        EXPECT_EQ(word(group, entry + 6), 32); // bits per pixel
        const auto& icon = resource(rt_icon, id);
        // The group's recorded byte count must equal the size of the icon resource it names.
        EXPECT_EQ(dword(group, entry + 8), icon.size());
        const auto png = decode_png(icon);
        EXPECT_EQ(png.width, sizes[i]);
        EXPECT_EQ(png.height, sizes[i]);
    }
}

TEST_F(WindowsResources, SmallAndLargeIconsAreTheWindowAndTrayImages) {
    const auto small = decode_png(resource(rt_icon, 1));
    const auto large = decode_png(resource(rt_icon, 3));
    // The smallest icon (id 1) must match the window image and the largest (id 3) the tray image
    // byte for byte.
    const auto window = brelloc::window_image().rgba;
    const auto tray = brelloc::tray_image().rgba;
    EXPECT_TRUE(std::ranges::equal(small.rgba, window));
    EXPECT_TRUE(std::ranges::equal(large.rgba, tray));
}

TEST_F(WindowsResources, ManifestDependsOnCommonControlsSixOnly) {
    const auto& bytes = resource(rt_manifest, 1);
    const std::string manifest(bytes.begin(), bytes.end());
    for (const char* attribute :
         {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
          "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""}) {
        EXPECT_NE(manifest.find(attribute), std::string::npos) << attribute;
    }
    // Equal first and last positions allow at most one `<dependency>` element; the attribute
    // checks above require that it is there.
    EXPECT_EQ(manifest.find("<dependency>"), manifest.rfind("<dependency>"));
    for (const char* absent : {"requestedExecutionLevel", "dpiAware", "dpiAwareness"}) {
        EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
    }
}

} // namespace
