/*
 * Checks decode_base64 against fixed cases and against GLib's standard encoder. Valid padded text
 * must decode to exact bytes, invalid text must fail with an exact message naming the byte value
 * and its offset, and random bytes of every length from 0 to 299 must round-trip through
 * g_base64_encode.
 */
#include "commands/base64.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <random>

namespace brelloc {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Base64, Decodes) {
    // Covers all three padding cases (none, "=", "==") and both non-alphanumeric symbols, '+' and
    // '/'.
    const std::pair<std::string, Bytes> cases[] = {
        {"", {}},
        {"QQ==", {65}},
        {"QUI=", {65, 66}},
        {"QUJD", {65, 66, 67}},
        {"AAAA", {0, 0, 0}},
        {"/w==", {255}},
        {"+/+/", {0xFB, 0xFF, 0xBF}},
        {"QUJDREVG", {65, 66, 67, 68, 69, 70}},
    };
    for (const auto& [text, bytes] : cases) {
        auto decoded = decode_base64(text);
        ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error();
        EXPECT_EQ(decoded.value(), bytes) << text;
    }
}

TEST(Base64, Refuses) {
    // A line break after 76 characters is refused at offset 76, so line-wrapped encodings are not
    // accepted.
    std::string long_payload = std::string(76, 'A') + "\n" + "AAA";
    // The '*' sits at offset 40001, after 40001 'Q's, so a fault deep in a long input is still
    // reported with its exact offset.
    std::string late_fault = std::string(40000, 'Q') + "Q*QQ" + "QQ==";
    // "Last symbol" failures are final symbols whose unused low bits are not zero, as in "QR==". A
    // '=' anywhere but in valid trailing padding is reported as symbol 61 at its offset, and bad
    // lengths are reported before any padding check.
    const std::pair<std::string, const char*> cases[] = {
        {"QQ", "Invalid padding"},
        {"QQ=", "Invalid padding"},
        {"QUI", "Invalid padding"},
        {"QR==", "Invalid last symbol 82, offset 1."},
        {"QUJ=", "Invalid last symbol 74, offset 2."},
        {"/x==", "Invalid last symbol 120, offset 1."},
        {"QUJDR", "Invalid input length: 5"},
        {"A", "Invalid input length: 1"},
        {long_payload, "Invalid symbol 10, offset 76."},
        {late_fault, "Invalid symbol 42, offset 40001."},
        {"AAAA\n", "Invalid symbol 10, offset 4."},
        {"QUJD QQ==", "Invalid symbol 32, offset 4."},
        {"QUJD-_==", "Invalid symbol 45, offset 4."},
        {"QUJ\x80", "Invalid symbol 128, offset 3."},
        {"=", "Invalid symbol 61, offset 0."},
        {"====", "Invalid symbol 61, offset 0."},
        {"Q===", "Invalid symbol 61, offset 1."},
        {"QQ=A", "Invalid symbol 61, offset 2."},
        {"QQ===", "Invalid symbol 61, offset 2."},
        {"QQ==QQ==", "Invalid symbol 61, offset 2."},
        {"QUJD=", "Invalid symbol 61, offset 4."},
    };
    for (const auto& [text, failure] : cases) {
        auto decoded = decode_base64(text);
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_EQ(decoded.error(), failure) << text;
    }
}

TEST(Base64, ReadsBackWhatTheStandardEncoderWrites) {
    // A fixed seed, so every run checks the same bytes.
    std::mt19937 random(7);
    // Lengths 0 to 299 cover every remainder modulo 3, and so every padding form, many times over.
    for (std::size_t length = 0; length < 300; ++length) {
        Bytes bytes(length);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        // g_base64_encode returns memory that g_autofree releases at the end of each pass.
        g_autofree gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
        auto decoded = decode_base64(encoded);
        ASSERT_TRUE(decoded.ok()) << encoded << ": " << decoded.error();
        EXPECT_EQ(decoded.value(), bytes);
    }
}

} // namespace
} // namespace brelloc
