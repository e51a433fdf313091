// Any request path is answered with a file of the table, and the key it names is always
// a clean absolute key.
#include "bundle.hpp"
#include "host/asset_protocol.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds a small fixed asset table once per process; each key's compressed contents are that key's
// own text.
struct Table {
    // Each key is also the text that gets compressed for it, so a served body can be checked by
    // comparing it with the served key.
    std::vector<std::string> keys{"/index.html", "/src/main.js", "/styles/base.css", "/a/index.html"};
    std::vector<std::vector<std::uint8_t>> blobs;
    std::vector<host::AssetEntry> entries;
    Table() {
        for (auto& key : keys) blobs.push_back(bundle::brotli_compress({key.begin(), key.end()}));
        // The third field is keys[i].size(), which is exactly the number of bytes that were
        // compressed into blobs[i].
        for (std::size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i], blobs[i], keys[i].size()});
        std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.key < b.key; });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the compression runs once per fuzzing process rather than once per input.
    static Table fixture;
    host::AssetTable table(fixture.entries, {});
    std::string path(reinterpret_cast<const char*>(data), size);

    std::string key = host::asset_key_for_path(path);
    // A clean key starts with '/', has no empty segment, and ends in '/' only when it is the root
    // itself: "/" and "/a" pass, but "/a/" and "/a//b" fail.
    bool clean = !key.empty() && key[0] == '/' && key.find("//") == std::string::npos && (key == "/" || key.back() != '/');
    if (!clean) std::abort();

    auto served = host::serve_asset(table, path);
    if (!served) std::abort();
    if (std::find(fixture.keys.begin(), fixture.keys.end(), served->key) == fixture.keys.end()) std::abort();
    // std::get throws if the body holds any other alternative, and the fuzzer reports that as a
    // crash too.
    const auto& body = std::get<std::vector<std::uint8_t>>(served->body);
    if (std::string(body.begin(), body.end()) != served->key) std::abort();
    return 0;
}
