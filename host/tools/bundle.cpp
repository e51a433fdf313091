#include "bundle.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <brotli/encode.h>
#include <glib.h>

namespace fs = std::filesystem;

namespace bundle {

namespace {

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes only when the content differs, so unchanged blobs keep their timestamps.
void write_if_changed(const fs::path& path, const std::string& content) {
    if (fs::exists(path)) {
        auto old = read_file(path);
        if (std::equal(old.begin(), old.end(), content.begin(), content.end())) return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

bool is_script(const fs::path& path) {
    auto extension = path.extension();
    return extension == ".js" || extension == ".mjs";
}

std::string c_string(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

std::string hex_digest(const std::vector<std::uint8_t>& bytes) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
    std::string text(hex);
    g_free(hex);
    return text;
}

} // namespace

std::vector<std::uint8_t> brotli_compress(const std::vector<std::uint8_t>& bytes) {
    // The best quality is slow on megabytes (the font); a large window makes up for most of it.
    const int quality = bytes.size() < (1u << 20) ? BROTLI_MAX_QUALITY : 9;
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, bytes.size(),
                               bytes.data(), &size, out.data())) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string sha256_source(const std::vector<std::uint8_t>& bytes) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, bytes.data(), bytes.size());
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    std::string text = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return text;
}

std::vector<BundledFile> collect(const fs::path& folder, const std::vector<ExtraFile>& extra) {
    std::vector<ExtraFile> sources;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string key;  // appended, as "/" + std::string&& draws a false -Wrestrict from GCC 12
        for (const auto& part : fs::relative(entry.path(), folder)) key.append("/").append(part.string());
        sources.push_back({key, entry.path()});
    }
    for (const auto& file : extra) {
        if (!file.key.starts_with('/')) {
            throw std::runtime_error("key " + file.key + " does not start with /");
        }
        sources.push_back(file);
    }
    std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    auto twice = std::adjacent_find(sources.begin(), sources.end(),
                                    [](const auto& a, const auto& b) { return a.key == b.key; });
    if (twice != sources.end()) throw std::runtime_error("two files for key " + twice->key);

    std::vector<BundledFile> files;
    for (const auto& [key, source] : sources) {
        auto bytes = read_file(source);
        files.push_back({key, source, brotli_compress(bytes), bytes.size(),
                         is_script(source) ? sha256_source(bytes) : std::string()});
    }
    return files;
}

void write_bundle(const fs::path& folder, const std::vector<ExtraFile>& extra, const fs::path& output,
                  const std::string& function_name) {
    auto files = collect(folder, extra);
    fs::create_directories(output / "blobs");

    std::ostringstream assembly, entries, hashes, digests;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& file = files[i];
        auto blob = fs::absolute(output / "blobs" / (std::to_string(i) + ".br"));
        write_if_changed(blob, std::string(file.compressed.begin(), file.compressed.end()));
        std::string symbol = "embedded_asset_" + std::to_string(i);
        assembly << "    \".globl " << symbol << "\\n.hidden " << symbol << "\\n.globl " << symbol
                 << "_end\\n.hidden " << symbol << "_end\\n.balign 16\\n" << symbol << ":\\n.incbin \\\""
                 << blob.string() << "\\\"\\n" << symbol << "_end:\\n\"\n";
        digests << "// " << file.key << " " << hex_digest(file.compressed) << "\n";
        entries << "extern \"C\" const std::uint8_t " << symbol << "[], " << symbol << "_end[];\n";
        if (!file.script_hash.empty()) {
            hashes << "    {host::HashKind::Script, " << c_string(file.script_hash) << "},\n";
        }
    }

    std::ostringstream source;
    source << "// Generated by bundle_assets from " << folder.string() << "; do not edit.\n"
           << digests.str() << "\n#include \"host/assets.hpp\"\n\n#include <cstdint>\n\n"
           << "asm(\".section .rodata\\n\"\n" << assembly.str() << "    \".previous\\n\");\n\n"
           << entries.str() << "\nnamespace {\n\nconst host::AssetEntry entries[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string symbol = "embedded_asset_" + std::to_string(i);
        source << "    {" << c_string(files[i].key) << ", {" << symbol << ", " << symbol << "_end}, "
               << files[i].size << "},\n";
    }
    source << "};\n\nconst host::CspHash script_hashes[] = {\n" << hashes.str() << "};\n\n} // namespace\n\n";
    // A qualified name ("app::assets") puts the function into its namespace.
    const auto qualifier = function_name.rfind("::");
    if (qualifier != std::string::npos) source << "namespace " << function_name.substr(0, qualifier) << " {\n\n";
    source << "host::AssetTable " << function_name.substr(qualifier == std::string::npos ? 0 : qualifier + 2)
           << "() { return host::AssetTable(entries, script_hashes); }\n";
    if (qualifier != std::string::npos) source << "\n} // namespace\n";
    write_if_changed(output / "assets.cpp", source.str());
}

} // namespace bundle
