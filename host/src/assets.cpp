/*
 * Looks up embedded files in a table sorted by key, and decodes a whole file through AssetReader.
 */
#include "host/assets.hpp"

#include "host/asset_reader.hpp"

#include <algorithm>

namespace host {

const AssetEntry* AssetTable::find(std::string_view key) const {
    // This is a binary search, so entries_ must be sorted by key in ascending order; an absent key
    // yields null.
    auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                  [](const AssetEntry& entry, std::string_view k) { return entry.key < k; });
    return found == entries_.end() || found->key != key ? nullptr : &*found;
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
    const AssetEntry* entry = find(key);
    if (entry == nullptr) return std::nullopt;
    AssetReader reader(*entry);
    // The buffer starts at the stored size or 64 bytes, whichever is larger, and doubles whenever
    // it fills. A read of 0 marks the end of the file, and a failed read drops the whole result.
    std::vector<std::uint8_t> output(std::max<std::size_t>(entry->stored.size(), 64));
    std::size_t produced = 0;
    for (;;) {
        if (produced == output.size()) output.resize(output.size() * 2);
        auto got = reader.read(std::span(output).subspan(produced));
        if (!got) return std::nullopt;
        if (*got == 0) break;
        produced += *got;
    }
    output.resize(produced);
    return output;
}

// The key is ignored, so every asset gets the same global hashes.
std::vector<CspHash> AssetTable::csp_hashes(std::string_view) const {
    return {global_hashes_.begin(), global_hashes_.end()};
}

} // namespace host
