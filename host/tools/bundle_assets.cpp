// Build step: turns a page folder into an embedded, Brotli-compressed asset table.
//
//   bundle_assets <page folder> <output folder> <function name>
//
// Writes <output folder>/blobs/<n>.br and <output folder>/assets.cpp, which defines
// `host::AssetTable <function name>()` over the blobs, embedded with .incbin.

#include "bundle.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <page folder> <output folder> <function name>\n", argv[0]);
        return 2;
    }
    try {
        bundle::write_bundle(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bundle_assets: %s\n", error.what());
        return 1;
    }
    return 0;
}
