#pragma once

#include "host/asset_reader.hpp"
#include "host/assets.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

struct ServedAsset {
    std::string key;
    std::string mime_type;
    // Documents and small files decoded whole; larger files decoded as they are read.
    std::variant<std::vector<std::uint8_t>, AssetReader> body;
};

// The decoded size of the body.
std::size_t body_size(const ServedAsset& served);

// The key a request path names: trailing "/" dropped, percent-decoded, "/" and "\" as
// separators, empty segments gone; the empty path names "/index.html".
std::string asset_key_for_path(std::string_view path);

// Answers a request path from the table, falling back to ".html", "/index.html" and
// finally the document itself. Nothing only when not even "/index.html" is there.
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view path);

// The content type for a body requested under this path, from the body's first bytes.
std::string content_type_for(std::string_view requested_path, std::span<const std::uint8_t> body);

} // namespace host
