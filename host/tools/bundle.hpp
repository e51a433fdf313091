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
    std::string script_hash;  // "'sha256-...'" for script modules, empty otherwise
};

// Every file of the folder, keyed and compressed, in byte order of the keys.
std::vector<BundledFile> collect(const std::filesystem::path& folder);

std::vector<std::uint8_t> brotli_compress(const std::vector<std::uint8_t>& bytes);
std::string sha256_source(const std::vector<std::uint8_t>& bytes);

void write_bundle(const std::filesystem::path& folder, const std::filesystem::path& output,
                  const std::string& function_name);

} // namespace bundle
