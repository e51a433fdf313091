#include "asset_fixture.hpp"
#include "host/asset_protocol.hpp"

#include <gtest/gtest.h>

namespace {

const std::string document = "<!DOCTYPE html>\n<html><body>page</body></html>\n";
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
    const auto& body = GetParam().body;
    EXPECT_EQ(host::content_type_for(GetParam().path, {body.begin(), body.end()}), GetParam().type);
}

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
    auto whole = bundle::brotli_compress(std::vector<std::uint8_t>(5000, 'x'));
    auto truncated = std::vector<std::uint8_t>(whole.begin(), whole.end() - 2);
    auto trailing = whole;
    trailing.push_back(0x42);
    AssetFixture fixture;
    fixture.add("/index.html", document)
        .add_stored("/garbage.js", {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11})
        .add_stored("/truncated.js", truncated)
        .add_stored("/trailing.js", trailing)
        .add_stored("/empty.js", {});
    auto table = fixture.table();
    for (auto key : {"/garbage.js", "/truncated.js", "/trailing.js", "/empty.js"}) {
        EXPECT_FALSE(table.get(key).has_value()) << key;
        auto served = host::serve_asset(table, key);
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(served->key, "/index.html") << key;
    }
}

TEST(AssetTable, DecompressesLargeFilesWhole) {
    std::string big;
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
    EXPECT_FALSE(host::serve_asset(fixture.table(), "/other").has_value());
}

TEST(AssetTable, DocumentsAreServedAsValidText) {
    AssetFixture fixture;
    fixture.add("/index.html", "<html>\xff</html>");
    auto served = host::serve_asset(fixture.table(), "/");
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(std::string(served->body.begin(), served->body.end()), "<html>\xEF\xBF\xBD</html>");
}

TEST(AssetTable, HashesForTheDocumentAreTheGlobalListInOrder) {
    AssetFixture fixture;
    fixture.add("/index.html", document);
    fixture.hashes_ = {{host::HashKind::Script, "'sha256-a'"}, {host::HashKind::Script, "'sha256-b'"}};
    auto hashes = fixture.table().csp_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes[0].text, "'sha256-a'");
    EXPECT_EQ(hashes[1].text, "'sha256-b'");
}

} // namespace
