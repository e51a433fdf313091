/*
 * Serves embedded files by request path. The path is trimmed, percent-decoded and turned into a
 * table key, and then the key, its ".html" form, its "/index.html" form and finally "/index.html"
 * are tried in that order. Small files and HTML documents are decoded whole, while larger files
 * are handed out as a streaming AssetReader after a peek at their first bytes. The content type
 * comes from a ".svg" suffix if there is one, then from the bytes, then from the extension.
 */
#include "host/asset_protocol.hpp"

#include "hex.hpp"
#include "host/utf8.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace host {

namespace {

// Files up to this size are decoded whole, so that a damaged one is passed over like a missing
// one; larger ones are decoded as they are read, where damage fails the read.
constexpr std::size_t whole_body_limit = 64 * 1024;
// This is how many bytes are peeked from a streamed file to sniff its type; a 5 MB image shows
// only its first 512.
constexpr std::size_t sniffed_bytes = 512;

// A '%' followed by two hex digits becomes one byte, and any other '%' stays as it is, so
// "a%2Fb%zz" gives "a/b%zz". Decoded bytes that are not valid UTF-8 are replaced by U+FFFD.
std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_digit(text[i + 1]);
            int low = hex_digit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return to_valid_utf8(bytes);
}

// The path's own text after the first three serving steps.
std::string normalised_path(std::string_view path) {
    // The steps run in this order: one trailing slash goes, the text is decoded, an empty result
    // becomes "index.html", and one leading slash goes. For example, "/docs/" gives "docs", and
    // "/" gives "index.html".
    if (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    std::string decoded = percent_decode(path);
    if (decoded.empty()) {
        return "index.html";
    }
    if (decoded.front() == '/') {
        decoded.erase(0, 1);
    }
    return decoded;
}

// "/" and the path's segments joined by "/"; "\\" separates too and empty segments go.
std::string key_from_segments(std::string_view path) {
    std::string key = "/";
    std::size_t start = 0;
    // The loop also runs when start equals the size, so the last segment is taken. For example,
    // "a\b//c/" gives "/a/b/c", and an empty path gives "/".
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (key.size() > 1) key += '/';
            key += path.substr(start, end - start);
        }
        start = end + 1;
    }
    return key;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Skips a UTF-8 byte order mark and any leading whitespace, then matches the listed tags
// regardless of case.
bool looks_like_html(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    auto first = text.find_first_not_of(" \t\r\n\f");
    if (first == std::string_view::npos) return false;
    text.remove_prefix(first);
    for (std::string_view tag : {"<!doctype html", "<html", "<head", "<body", "<!--"}) {
        if (starts_with_ignoring_case(text, tag)) return true;
    }
    return false;
}

// Content recognised from the first bytes; empty when the body is not recognised.
std::string sniff(std::span<const std::uint8_t> body) {
    // The body is compared by prefix against each table entry in order; a body that starts with
    // none of them is then checked for HTML.
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    static const std::array<std::pair<std::string_view, std::string_view>, 9> signatures{{
        {std::string_view("\x00\x01\x00\x00", 4), "application/font-sfnt"},
        {"OTTO", "application/font-sfnt"},
        {"wOFF", "application/font-woff"},
        {"wOF2", "application/font-woff"},
        {"\x89PNG\r\n\x1a\n", "image/png"},
        {"\xFF\xD8\xFF", "image/jpeg"},
        {"GIF8", "image/gif"},
        {"%PDF-", "application/pdf"},
        {std::string_view("\x00\x00\x01\x00", 4), "image/x-icon"},
    }};
    for (const auto& [magic, type] : signatures) {
        if (text.starts_with(magic)) return std::string(type);
    }
    if (looks_like_html(text)) return "text/html";
    return {};
}

std::string type_from_extension(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only the last path segment is searched for a dot, so a dotted folder name does not count. A
    // name with no dot gives application/octet-stream, and otherwise the extension is lowercased
    // before it is looked up.
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::array<std::pair<std::string_view, std::string_view>, 16> types{{
        {"html", "text/html"},        {"htm", "text/html"},        {"js", "text/javascript"},
        {"mjs", "text/javascript"},   {"css", "text/css"},         {"json", "application/json"},
        {"svg", "image/svg+xml"},     {"png", "image/png"},        {"ico", "image/vnd.microsoft.icon"},
        {"ttf", "font/ttf"},          {"woff", "font/woff"},       {"woff2", "font/woff2"},
        {"txt", "text/plain"},        {"wasm", "application/wasm"}, {"webp", "image/webp"},
        {"csv", "text/csv"},
    }};
    for (const auto& [known, type] : types) {
        if (extension == known) return std::string(type);
    }
    return "text/html";
}

} // namespace

std::string asset_key_for_path(std::string_view path) {
    return key_from_segments(normalised_path(path));
}

std::size_t body_size(const ServedAsset& served) {
    if (const auto* reader = std::get_if<AssetReader>(&served.body)) return reader->size();
    return std::get<std::vector<std::uint8_t>>(served.body).size();
}

std::string content_type_for(std::string_view requested_path, std::span<const std::uint8_t> body) {
    // Extensions are read from the requested path, not from the candidate that answered. A ".svg"
    // suffix wins over any sniffed type.
    if (requested_path.ends_with(".svg")) return "image/svg+xml";
    std::string sniffed = sniff(body);
    return sniffed.empty() ? type_from_extension(requested_path) : sniffed;
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view path) {
    std::string requested = normalised_path(path);
    std::string key = key_from_segments(requested);
    // For example, "/docs/" tries "/docs", "/docs.html", "/docs/index.html" and then
    // "/index.html". So a path that matches nothing is answered with the root page when the table
    // holds it.
    for (std::string candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
        const AssetEntry* entry = table.find(candidate);
        if (entry == nullptr) continue;
        const bool document = candidate.ends_with(".html");
        // HTML documents are always decoded whole so their text can be made valid UTF-8. A file
        // that fails to decode passes on to the next candidate, just as a missing one does.
        if (document || entry->size <= whole_body_limit) {
            auto body = table.get(candidate);
            if (!body) continue;
            if (document) {
                std::string text = to_valid_utf8(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
                body->assign(text.begin(), text.end());
            }
            std::string type = content_type_for(requested, *body);
            return ServedAsset{std::move(candidate), std::move(type), std::move(*body)};
        }
        // Larger files that are not documents are streamed. The peeked head is used for sniffing
        // and is given out first by the reader's read.
        AssetReader reader(*entry);
        auto head = reader.peek(sniffed_bytes);
        if (!head) continue;
        std::string type = content_type_for(requested, *head);
        return ServedAsset{std::move(candidate), std::move(type), std::move(reader)};
    }
    return std::nullopt;
}

} // namespace host
