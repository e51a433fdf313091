/*
 * Tests asset serving over tables from `AssetFixture`. Request paths must resolve to a key and
 * MIME type or fall back to `/index.html`, and content types come from the body and the extension.
 * Damaged Brotli streams must give nothing. Large files stream through an `AssetReader` that fails
 * on damage, and documents are served as valid UTF-8 with the table's hash list.
 */
#include "asset_fixture.hpp"
#include "host/asset_protocol.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

const std::string document = "<!DOCTYPE html>\n<html><body>page</body></html>\n";
// Starts with the sfnt version bytes 00 01 00 00, so the body is recognised as a font.
const std::string font_start = std::string("\x00\x01\x00\x00\x00\x10", 6) + "glyphs";

AssetFixture page() {
    AssetFixture fixture;
    fixture.add("/index.html", document)
        .add("/src/main.js", "export const main = 1;\n")
        .add("/styles/base.css", "body { color: red; }\n")
        .add("/assets/NotoSansKR-VF-v1.ttf", font_start)
        .add("/about.html", "<!doctype html><p>about</p>")
        .add("/docs/index.html", "<html>docs</html>")
        .add("/notes.txt", "plain words");
    return fixture;
}

struct ServingCase {
    std::string path;
    std::string key;
    std::string type;
};

// gtest names each parameter by its request path in failure output.
void PrintTo(const ServingCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }


class Serving : public testing::TestWithParam<ServingCase> {};

TEST_P(Serving, PathFindsKeyAndType) {
    auto fixture = page();
    auto table = fixture.table();
    auto served = host::serve_asset(table, GetParam().path);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, GetParam().key);
    EXPECT_EQ(served->mime_type, GetParam().type);
}

// Empty paths and repeated slashes reach `/index.html`, and a trailing slash is dropped. Escapes
// such as `%2E` and `%2F` are decoded and backslashes act as separators. A path with no extension
// tries `.html`, then `/index.html`. Anything unmatched, including a wrong-case name or
// undecodable bytes, falls back to the document.
INSTANTIATE_TEST_SUITE_P(
    Paths, Serving,
    testing::Values(ServingCase{"/", "/index.html", "text/html"}, ServingCase{"", "/index.html", "text/html"},
                    ServingCase{"//", "/index.html", "text/html"},
                    ServingCase{"/index.html", "/index.html", "text/html"},
                    ServingCase{"/src/main.js", "/src/main.js", "text/javascript"},
                    ServingCase{"/src/main.js/", "/src/main.js", "text/javascript"},
                    ServingCase{"/src/main%2Ejs", "/src/main.js", "text/javascript"},
                    ServingCase{"/src%2Fmain.js", "/src/main.js", "text/javascript"},
                    ServingCase{"/src\\main.js", "/src/main.js", "text/javascript"},
                    ServingCase{"//styles//base.css", "/styles/base.css", "text/css"},
                    ServingCase{"/assets/NotoSansKR-VF-v1.ttf", "/assets/NotoSansKR-VF-v1.ttf", "application/font-sfnt"},
                    ServingCase{"/about", "/about.html", "text/html"},
                    ServingCase{"/docs", "/docs/index.html", "text/html"},
                    ServingCase{"/settings", "/index.html", "text/html"},
                    ServingCase{"/src/Main.js", "/index.html", "text/html"},
                    ServingCase{"/src/missing.js", "/index.html", "text/html"},
                    ServingCase{"/%FF%FE", "/index.html", "text/html"},
                    ServingCase{"/notes.txt", "/notes.txt", "text/plain"}));

struct TypeCase {
    std::string path;
    std::string body;
    std::string type;
};

void PrintTo(const TypeCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }


class ContentType : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, BodyThenExtensionDecides) {
    const std::vector<std::uint8_t> body(GetParam().body.begin(), GetParam().body.end());
    EXPECT_EQ(host::content_type_for(GetParam().path, body), GetParam().type);
}

// An HTML body makes a `.js` path `text/html`, while `.svg` keeps its type. Extensions match
// case-insensitively, unknown ones give `text/html`, and a name with no extension gives
// `application/octet-stream` even when a directory name contains a dot.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ContentType,
    testing::Values(TypeCase{"a.svg", "<!doctype html>", "image/svg+xml"},
                    TypeCase{"page.js", "<!DOCTYPE html><html>", "text/html"},
                    TypeCase{"font.bin", std::string("\x00\x01\x00\x00", 4), "application/font-sfnt"},
                    TypeCase{"image", "\x89PNG\r\n\x1a\nrest", "image/png"},
                    TypeCase{"x.mjs", "export {}", "text/javascript"},
                    TypeCase{"x.CSS", "a{}", "text/css"},
                    TypeCase{"x.unknownext", "words", "text/html"},
                    TypeCase{"no-extension", "words", "application/octet-stream"},
                    TypeCase{"dir.d/no-extension", "words", "application/octet-stream"}));

TEST(AssetTable, AbsentKeyGivesNothing) {
    auto fixture = page();
    EXPECT_FALSE(fixture.table().get("/nope.js").has_value());
    EXPECT_FALSE(fixture.table().get("/src/Main.js").has_value());
}

TEST(AssetTable, DamagedStreamsGiveNothingAndFallBackToTheDocument) {
    // Stores variants of one 5000-byte stream: cut short by two bytes, followed by an extra byte,
    // or recorded one byte too long or too short. Garbage bytes and an empty stream join them.
    auto whole = bundle::brotli_compress(std::vector<std::uint8_t>(5000, 'x'));
    auto truncated = std::vector<std::uint8_t>(whole.begin(), whole.end() - 2);
    auto trailing = whole;
    trailing.push_back(0x42);
    AssetFixture fixture;
    fixture.add("/index.html", document)
        .add_stored("/garbage.js", {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11}, 5000)
        .add_stored("/truncated.js", truncated, 5000)
        .add_stored("/trailing.js", trailing, 5000)
        .add_stored("/shorter.js", whole, 5001)
        .add_stored("/longer.js", whole, 4999)
        .add_stored("/empty.js", {}, 0);
    auto table = fixture.table();
    // `get` refuses each damaged stream, and serving its key falls back to the document.
    for (auto key : {"/garbage.js", "/truncated.js", "/trailing.js", "/shorter.js", "/longer.js", "/empty.js"}) {
        EXPECT_FALSE(table.get(key).has_value()) << key;
        auto served = host::serve_asset(table, key);
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(served->key, "/index.html") << key;
    }
}

// Bytes that compress poorly enough to span several of the decoder's blocks.
std::string large_file(std::string_view start, std::size_t size) {
    std::string bytes(start);
    for (std::uint32_t state = 1; bytes.size() < size;) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>('a' + (state >> 16) % 23));
    }
    return bytes;
}

// Everything a reader gives, read `piece` bytes at a time; nothing when a read fails.
std::optional<std::string> read_all(host::AssetReader& reader, std::size_t piece) {
    std::string read;
    std::vector<std::uint8_t> buffer(piece);
    for (;;) {
        auto got = reader.read(buffer);
        if (!got) return std::nullopt;
        if (*got == 0) return read;
        read.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
    }
}

TEST(AssetTable, LargeFilesAreDecodedAsTheyAreRead) {
    // 300 KiB behind the font header, large enough that serving streams it and does not decode it
    // whole.
    const std::string font = large_file(font_start, 300 * 1024);
    AssetFixture fixture;
    fixture.add("/index.html", document).add("/assets/NotoSansKR-VF-v1.ttf", font);
    auto served = host::serve_asset(fixture.table(), "/assets/NotoSansKR-VF-v1.ttf");
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->mime_type, "application/font-sfnt");
    auto* reader = std::get_if<host::AssetReader>(&served->body);
    ASSERT_NE(reader, nullptr);
    // The reader reports the full decoded size before any byte is read.
    EXPECT_EQ(reader->size(), font.size());
    EXPECT_EQ(read_all(*reader, 8192), font);
}

// Damage the decoder meets while it fills its window falls back to the document; damage
// further on fails the read.
TEST(AssetTable, LargeDamagedFilesAreNeverServedWhole) {
    // Each damaged key must either fall back to the document at serve time or give a reader whose
    // full read fails. It must never yield content.
    const std::string content = large_file("export const data = '", 300 * 1024);
    auto whole = bundle::brotli_compress({content.begin(), content.end()});
    // Sixteen bytes are cut so the damage sits at the end of a long stream.
    auto truncated = std::vector<std::uint8_t>(whole.begin(), whole.end() - 16);
    auto trailing = whole;
    trailing.push_back(0x42);
    AssetFixture fixture;
    fixture.add("/index.html", document)
        .add_stored("/truncated.js", truncated, content.size())
        .add_stored("/trailing.js", trailing, content.size())
        .add_stored("/shorter.js", whole, content.size() + 1)
        .add_stored("/longer.js", whole, content.size() - 1);
    auto table = fixture.table();
    for (auto key : {"/truncated.js", "/trailing.js", "/shorter.js", "/longer.js"}) {
        auto served = host::serve_asset(table, key);
        ASSERT_TRUE(served.has_value());
        if (auto* reader = std::get_if<host::AssetReader>(&served->body)) {
            EXPECT_EQ(served->key, key);
            EXPECT_EQ(read_all(*reader, 4096), std::nullopt) << key;
        } else {
            EXPECT_EQ(served->key, "/index.html") << key;
        }
    }
}

TEST(AssetTable, DecompressesLargeFilesWhole) {
    std::string big;
    // Concatenated numbers give a long text that still compresses, decoded here through `get` in
    // one piece.
    for (int i = 0; i < 200000; ++i) big += std::to_string(i * 7919 % 10007);
    AssetFixture fixture;
    fixture.add("/big.bin", big);
    auto got = fixture.table().get("/big.bin");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::string(got->begin(), got->end()), big);
}

TEST(AssetTable, NoDocumentMeansTheRequestFails) {
    AssetFixture fixture;
    fixture.add("/src/main.js", "1");
    // Without `/index.html` there is no fallback, so an unmatched path gives nothing.
    EXPECT_FALSE(host::serve_asset(fixture.table(), "/other").has_value());
}

TEST(AssetTable, DocumentsAreServedAsValidText) {
    AssetFixture fixture;
    // The invalid byte 0xFF must come back as the replacement character U+FFFD, encoded EF BF BD;
    // the document body is held as bytes, not as a reader.
    fixture.add("/index.html", "<html>\xff</html>");
    auto served = host::serve_asset(fixture.table(), "/");
    ASSERT_TRUE(served.has_value());
    const auto& body = std::get<std::vector<std::uint8_t>>(served->body);
    EXPECT_EQ(std::string(body.begin(), body.end()), "<html>\xEF\xBF\xBD</html>");
}

TEST(AssetTable, HashesForTheDocumentAreTheGlobalListInOrder) {
    AssetFixture fixture;
    fixture.add("/index.html", document);
    fixture.hashes_ = {{host::HashKind::Script, "'sha256-a'"}, {host::HashKind::Script, "'sha256-b'"}};
    // The document receives the table's whole hash list, in the order it was given.
    auto hashes = fixture.table().csp_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes[0].text, "'sha256-a'");
    EXPECT_EQ(hashes[1].text, "'sha256-b'");
}

} // namespace
