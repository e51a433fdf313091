/*
 * Builds a throwaway folder of five files under `/tmp` for each test and runs `bundle::collect`
 * over it. The tests check the key order and confirm that compressed streams decode back to the
 * files through `AssetFixture`. They also check that only scripts carry a hash, that extra files
 * outside the folder join under their given keys, and that taken or relative extra keys are
 * refused.
 */
#include "asset_fixture.hpp"
#include "bundle.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class BundleFolder : public testing::Test {
  protected:
    void SetUp() override {
        // `mkdtemp` rewrites the X's in place and returns the created directory, which `root_`
        // keeps for `TearDown`.
        char pattern[] = "/tmp/bundle-test-XXXXXX";
        root_ = mkdtemp(pattern);
        write("index.html", "<!doctype html>");
        write("src/b.js", "abc");
        write("src/a.mjs", "export {};");
        write("styles/x.css", "a{}");
        write("assets/deep/font.ttf", std::string(3000, 'f'));
    }
    void TearDown() override { fs::remove_all(root_); }
    void write(const std::string& name, const std::string& content) {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << content;
    }
    fs::path root_;
};

// Keys are `/` plus the relative path, sorted bytewise, so `/assets/...` comes before
// `/index.html`.
TEST_F(BundleFolder, KeysAreAbsolutePathsInByteOrder) {
    auto files = bundle::collect(root_);
    std::vector<std::string> keys;
    for (auto& file : files) keys.push_back(file.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"/assets/deep/font.ttf", "/index.html", "/src/a.mjs", "/src/b.js",
                                              "/styles/x.css"}));
}

TEST_F(BundleFolder, StreamsDecompressToTheFiles) {
    auto files = bundle::collect(root_);
    AssetFixture fixture;
    // Each compressed stream is stored with its recorded size, so reading a key back checks that
    // collecting and decoding round-trip.
    for (auto& file : files) fixture.add_stored(file.key, file.compressed, file.size);
    auto table = fixture.table();
    auto font = table.get("/assets/deep/font.ttf");
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(std::string(font->begin(), font->end()), std::string(3000, 'f'));
    auto script = table.get("/src/b.js");
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(std::string(script->begin(), script->end()), "abc");
}

TEST_F(BundleFolder, OnlyScriptsCarryHashesOfTheirBytes) {
    auto files = bundle::collect(root_);
    for (auto& file : files) {
        bool script = file.key.ends_with(".js") || file.key.ends_with(".mjs");
        EXPECT_EQ(file.script_hash.empty(), !script) << file.key;
        if (script) {
            // 53 characters are two quotes, `sha256-` and 44 base64 characters for a 32-byte
            // digest.
            EXPECT_EQ(file.script_hash.size(), 53u);
        }
        if (file.key == "/src/b.js") {
            EXPECT_EQ(file.script_hash, "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
        }
    }
}

TEST_F(BundleFolder, ExtraFilesJoinTheFolderUnderTheirKeys) {
    // The file sits beside the folder, not in it, so only the extra list can bring it in.
    fs::path built = root_.string() + "-built.ttf";  // outside the folder
    std::ofstream(built, std::ios::binary) << "built";
    auto files = bundle::collect(root_, {{"/assets/built.ttf", built}});
    // The file is deleted straight after collecting, yet its content is still read back below from
    // the collected stream.
    fs::remove(built);
    std::vector<std::string> keys;
    for (auto& file : files) keys.push_back(file.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"/assets/built.ttf", "/assets/deep/font.ttf", "/index.html",
                                              "/src/a.mjs", "/src/b.js", "/styles/x.css"}));
    AssetFixture fixture;
    // The extra key `/assets/built.ttf` sorts first, so it is at index 0.
    fixture.add_stored(files[0].key, files[0].compressed, files[0].size);
    auto stored = fixture.table().get("/assets/built.ttf");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(std::string(stored->begin(), stored->end()), "built");
}

TEST_F(BundleFolder, RefusesExtraKeysThatAreTakenOrRelative) {
    // Keys already in the folder and keys without a leading `/` both make `collect` throw.
    for (const char* key : {"/index.html", "/assets/deep/font.ttf", "assets/other.ttf"}) {
        EXPECT_THROW(bundle::collect(root_, {{key, root_ / "styles/x.css"}}), std::runtime_error) << key;
    }
}

} // namespace
