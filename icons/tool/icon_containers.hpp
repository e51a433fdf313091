#pragma once

#include <cstdint>
#include <vector>

// One square image already encoded as PNG.
struct PngImage {
    int size;
    std::vector<std::uint8_t> png;
};

// A Windows .ico file whose entries are stored as PNG.
std::vector<std::uint8_t> ico_file(const std::vector<PngImage>& images);

// A macOS .icns file with PNG entries; sizes 32, 128, 256 and 512 are supported.
std::vector<std::uint8_t> icns_file(const std::vector<PngImage>& images);
