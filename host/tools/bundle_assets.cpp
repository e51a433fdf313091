// Build step: turns a page folder into an embedded, Brotli-compressed asset table.
//
//   bundle_assets <page folder> <output folder> <function name> [<key>=<file> ...]
//
// Writes <output folder>/blobs/<n>.br and <output folder>/assets.cpp, which defines
// `host::AssetTable <function name>()` over the blobs, embedded with .incbin; a qualified
// name puts the function into its namespace. Each <key>=<file> adds a file from elsewhere
// (one made at build time) under that key.

#include "bundle.hpp"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string_view>

namespace {

bundle::ExtraFile extra_file(std::string_view argument) {
    auto equals = argument.find('=');
    if (equals == std::string_view::npos) {
        throw std::runtime_error("expected <key>=<file>, got " + std::string(argument));
    }
    return {std::string(argument.substr(0, equals)), argument.substr(equals + 1)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s <page folder> <output folder> <function name> [<key>=<file> ...]\n",
                     argv[0]);
        return 2;
    }
    try {
        std::vector<bundle::ExtraFile> extra;
        for (int i = 4; i < argc; ++i) extra.push_back(extra_file(argv[i]));
        bundle::write_bundle(argv[1], extra, argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bundle_assets: %s\n", error.what());
        return 1;
    }
    return 0;
}
