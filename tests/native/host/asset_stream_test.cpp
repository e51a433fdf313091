/*
 * Tests the GInputStream that host::asset_stream_new builds over one AssetTable entry. Each test
 * fills an AssetFixture, opens one key through stream_of and drains the stream with read_stream.
 * read_stream records the bytes read and whether, and how, a read failed. The cases cover whole
 * files read in pieces of many sizes, damaged compressed entries that must end in an invalid-data
 * error rather than a clean end, and reads after an explicit close.
 */
#include "asset_fixture.hpp"
#include "gtk/asset_stream.hpp"
#include "gtk/object_ptr.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Each step of a linear congruential state seeded with 7 gives one byte: bits 16 and up, modulo
// 61, so every byte is in 0 to 60 and each run produces the same file.
std::string varied_bytes(std::size_t size) {
    std::string bytes;
    for (std::uint32_t state = 7; bytes.size() < size;) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>((state >> 16) % 61));
    }
    return bytes;
}

struct Read {
    std::string bytes;
    bool failed = false;
    bool invalid_data = false;
};

// Reads the stream to its end, or to its first failure, `piece` bytes at a time.
Read read_stream(GInputStream* stream, std::size_t piece) {
    Read read;
    std::vector<char> buffer(piece);
    for (;;) {
        GError* error = nullptr;
        gssize got = g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, &error);
        // A negative count ends the read as failed, and the error kind is checked before it is
        // freed; bytes from earlier reads stay in the result.
        if (got < 0) {
            read.failed = true;
            read.invalid_data = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA);
            g_error_free(error);
            return read;
        }
        if (got == 0) return read;
        read.bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

host::ObjectPtr<GInputStream> stream_of(const host::AssetTable& table, std::string_view key) {
    // The result of table.find(key) is dereferenced without a check, so the key must be in the
    // table.
    return host::ObjectPtr<GInputStream>(host::asset_stream_new(host::AssetReader(*table.find(key))));
}

class StreamPieces : public testing::TestWithParam<std::size_t> {};

TEST_P(StreamPieces, GiveTheWholeFile) {
    const std::string file = varied_bytes(200 * 1024);
    AssetFixture fixture;
    fixture.add("/file.bin", file);
    auto table = fixture.table();
    auto stream = stream_of(table, "/file.bin");
    Read read = read_stream(stream.get(), GetParam());
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(read.bytes, file);
}

// The pieces range from single bytes to 1 MiB, which is larger than the 200 KiB file.
INSTANTIATE_TEST_SUITE_P(Sizes, StreamPieces, testing::Values(1, 7, 4096, 65536, 1 << 20));

TEST(AssetStream, DamagedStreamsFailTheReadInsteadOfEnding) {
    const std::string file = varied_bytes(100 * 1024);
    auto whole = bundle::brotli_compress({file.begin(), file.end()});
    auto trailing = whole;
    // A complete compressed stream followed by one extra byte, so the data itself is intact.
    trailing.push_back(0x42);
    AssetFixture fixture;
    // Each entry is damaged in a different way: four bytes that are not a compressed stream, the
    // stream without its last 8 bytes, the extra trailing byte, and an intact stream stored with
    // the file size plus one or minus one.
    fixture.add_stored("/garbage.bin", {0xde, 0xad, 0xbe, 0xef}, file.size())
        .add_stored("/truncated.bin", {whole.begin(), whole.end() - 8}, file.size())
        .add_stored("/trailing.bin", trailing, file.size())
        .add_stored("/shorter.bin", whole, file.size() + 1)
        .add_stored("/longer.bin", whole, file.size() - 1);
    auto table = fixture.table();
    for (auto key : {"/garbage.bin", "/truncated.bin", "/trailing.bin", "/shorter.bin", "/longer.bin"}) {
        auto stream = stream_of(table, key);
        Read read = read_stream(stream.get(), 1000);
        EXPECT_TRUE(read.invalid_data) << key;
        EXPECT_LE(read.bytes.size(), file.size()) << key;
        EXPECT_EQ(read_stream(stream.get(), 1000).failed, true) << key << ": a later read fails too";
    }
}

TEST(AssetStream, ClosedEarlyItReadsNoMore) {
    AssetFixture fixture;
    fixture.add("/file.bin", varied_bytes(100 * 1024));
    auto table = fixture.table();
    auto stream = stream_of(table, "/file.bin");
    char piece[100];
    ASSERT_EQ(g_input_stream_read(stream.get(), piece, sizeof piece, nullptr, nullptr), 100);
    ASSERT_TRUE(g_input_stream_close(stream.get(), nullptr, nullptr));
    GError* error = nullptr;
    // After the close, a read returns -1 with G_IO_ERROR_CLOSED, even though 102400 - 100 = 102300
    // bytes were never read.
    EXPECT_EQ(g_input_stream_read(stream.get(), piece, sizeof piece, nullptr, &error), -1);
    EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED));
    g_clear_error(&error);
}

} // namespace
