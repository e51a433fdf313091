/*
 * Checks host::to_valid_utf8 and host::is_valid_utf8 against well-formed and broken byte
 * sequences. The repair cases expect one replacement sequence r for each rejected byte or
 * truncated prefix, and well-formed input to pass through unchanged.
 */
#include "host/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ValidUtf8, ReplacesEachBrokenSequence) {
    struct Case {
        std::string in, out;
    };
    const std::string r = "\xEF\xBF\xBD";
    // A truncated prefix becomes a single r and the byte after it survives ("\xE2\x82x" gives r +
    // "x"). Each byte of "\xED\xA0\x80" and "\xC0\xAF" is replaced on its own.
    for (const auto& c : {Case{"plain", "plain"}, Case{"\xEA\xBC\xAC\xEB\x8B\xA5", "\xEA\xBC\xAC\xEB\x8B\xA5"},
                          Case{std::string("a\0b", 3), std::string("a\0b", 3)}, Case{"\xFF", r},
                          Case{"\xC3", r}, Case{"\xE2\x82", r}, Case{"\xE2\x82x", r + "x"},
                          Case{"\xED\xA0\x80", r + r + r}, Case{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                          Case{"\xC0\xAF", r + r}}) {
        EXPECT_EQ(host::to_valid_utf8(c.in), c.out);
    }
}

} // namespace

namespace {

TEST(ValidUtf8, TellsWellFormedTextFromBroken) {
    // The explicit length keeps the NUL inside the string, since a plain literal would end at it.
    const std::vector<std::string> good{"", "plain", "\xEA\xBC\xAC", "\xF0\x9F\x98\x80", std::string("a\0b", 3)};
    const std::vector<std::string> bad{"\xFF", "\xC3", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"};
    for (const auto& text : good) {
        EXPECT_TRUE(host::is_valid_utf8(text)) << text;
    }
    for (const auto& text : bad) {
        EXPECT_FALSE(host::is_valid_utf8(text)) << text;
    }
}

} // namespace
