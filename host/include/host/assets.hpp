#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace host {

// One embedded page file: its absolute key ("/src/main.js"), its Brotli stream and the size
// that stream decodes to.
struct AssetEntry {
    std::string_view key;
    std::span<const std::uint8_t> stored;
    std::size_t size;
};

enum class HashKind { Script, Style };

// A content-security-policy source such as 'sha256-...'.
struct CspHash {
    HashKind kind;
    std::string_view text;
};

// The page files built into the executable. Every view points at constant data; the
// entries are sorted by key so lookup is a binary search that allocates nothing.
class AssetTable {
  public:
    AssetTable(std::span<const AssetEntry> entries, std::span<const CspHash> global_hashes)
        : entries_(entries), global_hashes_(global_hashes) {}

    // The entry under exactly this key, or none.
    const AssetEntry* find(std::string_view key) const;
    // The decompressed file, or nothing when the key is absent or its stream is damaged.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
    std::span<const AssetEntry> iter() const { return entries_; }
    // The hashes that apply to a document: the global ones, then the document's own (none).
    std::vector<CspHash> csp_hashes(std::string_view document_key) const;

  private:
    std::span<const AssetEntry> entries_;
    std::span<const CspHash> global_hashes_;
};

} // namespace host
