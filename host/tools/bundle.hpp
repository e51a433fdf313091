#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bundle {

struct BundledFile {
    std::string key;  // "/" and the path inside the page folder
    std::filesystem::path source;
    std::vector<std::uint8_t> compressed;
    std::size_t size;  // of the file itself
    std::string script_hash;  // "'sha256-...'" for script modules, empty otherwise
};

// A file from outside the page folder (one made at build time) and the key it is served under.
struct ExtraFile {
    std::string key;  // "/" and a path, e.g. "/assets/font.ttf"
    std::filesystem::path source;
};

// Every file of the folder and each extra file, keyed and compressed, in byte order of the keys.
// A key that is not absolute or is taken twice is an error.
std::vector<BundledFile> collect(const std::filesystem::path& folder,
                                 const std::vector<ExtraFile>& extra = {});

std::vector<std::uint8_t> brotli_compress(const std::vector<std::uint8_t>& bytes);
std::string sha256_source(const std::vector<std::uint8_t>& bytes);

void write_bundle(const std::filesystem::path& folder, const std::vector<ExtraFile>& extra,
                  const std::filesystem::path& output, const std::string& function_name);

} // namespace bundle
