/*
 * Builds a `host::AssetTable` from Brotli streams kept in memory. `add` compresses text, while
 * `add_stored` takes any stream with the size it is claimed to decode to, which lets tests supply
 * damaged streams. `table()` assembles sorted entries from what was added, together with the
 * public `hashes_`.
 */
#pragma once

#include "bundle.hpp"
#include "host/assets.hpp"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

// An asset table over in-memory Brotli streams, for tests.
class AssetFixture {
  public:
    AssetFixture& add(std::string key, const std::string& content) {
        // The recorded size is the uncompressed length, so a correct stream decodes to exactly
        // that many bytes.
        return add_stored(std::move(key), bundle::brotli_compress({content.begin(), content.end()}), content.size());
    }
    // A stream under a key, recorded as decoding to `size` bytes.
    AssetFixture& add_stored(std::string key, std::vector<std::uint8_t> stored, std::size_t size) {
        keys_.push_back(std::move(key));
        blobs_.push_back(std::move(stored));
        sizes_.push_back(size);
        return *this;
    }
    host::AssetTable table() {
        // Entries are rebuilt from scratch, so calling `table()` more than once does not duplicate
        // them.
        entries_.clear();
        for (std::size_t i = 0; i < keys_.size(); ++i) entries_.push_back({keys_[i], blobs_[i], sizes_[i]});
        // Entries are sorted by key before the table is built, whatever order the keys were added
        // in.
        std::sort(entries_.begin(), entries_.end(), [](auto& a, auto& b) { return a.key < b.key; });
        return host::AssetTable(entries_, hashes_);
    }
    // Public so tests can set the hash list the table reports for documents.
    std::vector<host::CspHash> hashes_;

  private:
    std::deque<std::string> keys_;
    std::deque<std::vector<std::uint8_t>> blobs_;
    std::vector<std::size_t> sizes_;
    std::vector<host::AssetEntry> entries_;
};
