/*
 * Packs square PNG-encoded images into Windows ICO and macOS ICNS containers. ico_file writes a
 * 6-byte header and one 16-byte directory entry per image, then the PNG bytes in the same order;
 * each entry's offset is a running sum of the sizes before it. icns_file first builds a body of
 * chunks, each a four-character type, a big-endian length and the PNG. It then prefixes the body
 * with the file's own type and total length.
 */
#include "icon_containers.hpp"

#include <stdexcept>
#include <string>

namespace {

// Appends the low `bytes` bytes of `value`, lowest first; e.g. 0x0102 with bytes 2 gives 02 01.
void little_endian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void big_endian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Any other size throws, so icns_file fails as a whole on one unsupported image.
const char* icns_type(int size) {
    switch (size) {
    case 32:
        return "icp5";
    case 128:
        return "ic07";
    case 256:
        return "ic08";
    case 512:
        return "ic09";
    }
    throw std::runtime_error("no icns entry type for size " + std::to_string(size));
}

} // namespace

std::vector<std::uint8_t> ico_file(const std::vector<PngImage>& images) {
    constexpr std::uint32_t header_size = 6, entry_size = 16;
    std::vector<std::uint8_t> out;
    little_endian(out, 0, 2);
    little_endian(out, 1, 2); // icon, not cursor
    little_endian(out, static_cast<std::uint32_t>(images.size()), 2);
    // The first image's data starts after the header and every directory entry; with three images
    // that is 6 + 16 * 3 = 54.
    auto offset = header_size + entry_size * static_cast<std::uint32_t>(images.size());
    for (const auto& image : images) {
        if (image.size < 1 || image.size > 256) {
            throw std::runtime_error("an ico entry must be 1 to 256 pixels wide");
        }
        // The width and height bytes hold 1 to 255; a 256-pixel image gives 256 % 256 = 0.
        const auto side = static_cast<std::uint32_t>(image.size % 256); // 0 stands for 256
        little_endian(out, side, 1);
        little_endian(out, side, 1);
        little_endian(out, 0, 1); // no palette
        little_endian(out, 0, 1);
        little_endian(out, 1, 2);  // planes
        little_endian(out, 32, 2); // bits per pixel
        little_endian(out, static_cast<std::uint32_t>(image.png.size()), 4);
        little_endian(out, offset, 4);
        // The data loop below appends the images in this same order, so each offset points at its
        // own PNG.
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.png.begin(), image.png.end());
    }
    return out;
}

std::vector<std::uint8_t> icns_file(const std::vector<PngImage>& images) {
    std::vector<std::uint8_t> body;
    for (const auto& image : images) {
        const std::string type = icns_type(image.size);
        body.insert(body.end(), type.begin(), type.end());
        // A chunk's length counts its own 8-byte type and length; a 1000-byte PNG gives 1008.
        big_endian(body, static_cast<std::uint32_t>(8 + image.png.size()));
        body.insert(body.end(), image.png.begin(), image.png.end());
    }
    std::vector<std::uint8_t> out = {'i', 'c', 'n', 's'};
    // The total likewise includes the file's 8-byte header.
    big_endian(out, static_cast<std::uint32_t>(8 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
