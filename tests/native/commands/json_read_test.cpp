/*
 * Tests parse_json: which texts it accepts, which number kind each literal becomes, the 127-level
 * nesting limit, and the exact error texts, each ending with the line and column where reading
 * stopped. Whitespace around the value is allowed, and a duplicate key keeps its last value.
 * Escapes, including surrogate pairs, decode to UTF-8. An exponent that underflows reads as 0,
 * while one that overflows fails.
 */
#include "commands/json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brelloc {
namespace {

using nlohmann::json;

// Parses text that is expected to succeed. On failure it records a test failure and returns null,
// so the comparison fails too.
json read(std::string_view text) {
    auto value = parse_json(text);
    EXPECT_TRUE(value.ok()) << text << ": " << (value.ok() ? "" : value.error());
    return value.ok() ? value.value() : json();
}

TEST(JsonRead, Values) {
    const std::pair<const char*, json> cases[] = {
        {" \t\r\n{\"b\":1,\"a\":[true,false,null]} \n",
         json{{"a", {true, false, nullptr}}, {"b", 1}}},
        {"null", nullptr},
        {"[]", json::array()},
        {"42", 42},
        {"\"\\ud83d\\ude00 \\u00e9\\/\\\\\\\"\\b\\f\\n\\r\\t\"",
         "\xF0\x9F\x98\x80 \xC3\xA9/\\\"\b\f\n\r\t"},
        {"\"\xEA\xB0\x80\x7F\"", "\xEA\xB0\x80\x7F"},
        {"{\"a\":1,\"a\":2}", json{{"a", 2}}},
        {"1E+2", 100.0},
        {"-1.5e-2", -0.015},
        {"0.1", 0.1},
        {"1e-400", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(read(text), expected) << text;
    }
    EXPECT_EQ(read("\"a\\u0000b\"").get<std::string>(), std::string("a\0b", 3));
}

TEST(JsonRead, NumberKinds) {
    using Type = json::value_t;
    // Non-negative integers stay unsigned up to 2^64 - 1, and negative ones stay signed down to
    // -2^63. One past either end, a fraction, an exponent or -0 makes a float.
    const std::pair<const char*, Type> cases[] = {
        {"0", Type::number_unsigned},
        {"18446744073709551615", Type::number_unsigned},
        {"18446744073709551616", Type::number_float},
        {"-1", Type::number_integer},
        {"-9223372036854775808", Type::number_integer},
        {"-9223372036854775809", Type::number_float},
        {"-0", Type::number_float},
        {"1e5", Type::number_float},
        {"2.0", Type::number_float},
    };
    for (const auto& [text, type] : cases) {
        EXPECT_EQ(read(text).type(), type) << text;
    }
    EXPECT_EQ(read("18446744073709551615").get<std::uint64_t>(),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(read("-9223372036854775808").get<std::int64_t>(),
              std::numeric_limits<std::int64_t>::min());
    // Read as a float, -0 keeps its sign, which an integer zero could not.
    EXPECT_TRUE(std::signbit(read("-0").get<double>()));
}

TEST(JsonRead, NestingUpTo127LevelsReads) {
    EXPECT_TRUE(parse_json(std::string(127, '[') + std::string(127, ']')).ok());
    std::string mixed;
    // Each of the 63 rounds opens an object and an array, making 126 levels, and [1] adds the
    // 127th; the extra outer array then makes 128, which is refused.
    for (int i = 0; i < 63; ++i) {
        mixed += "{\"k\":[";
    }
    mixed += "[1]";
    for (int i = 0; i < 63; ++i) {
        mixed += "]}";
    }
    EXPECT_TRUE(parse_json(mixed).ok());
    EXPECT_FALSE(parse_json("[" + mixed + "]").ok());
}

TEST(JsonRead, Failures) {
    // Nesting fails as soon as the 128th opening bracket is read. Plain brackets fail at column
    // 128. When [{"a": comes first, those 6 characters open 2 levels, so 126 more brackets reach
    // column 132.
    const std::pair<std::string, const char*> cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"/* c */ {}", "expected value at line 1 column 1"},
        {"NaN", "expected value at line 1 column 1"},
        {"{} // c", "trailing characters at line 1 column 4"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1,2", "EOF while parsing a list at line 1 column 4"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[,1]", "expected value at line 1 column 2"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"{\n  \"a\": tru\n}", "expected ident at line 3 column 0"},
        {"01", "invalid number at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-x", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e+x", "invalid number at line 1 column 4"},
        {"[1e400]", "number out of range at line 1 column 6"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 "
                     "column 0"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
        {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
        {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
        {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {std::string(128, '['), "recursion limit exceeded at line 1 column 128"},
        {"[{\"a\":" + std::string(200000, '['), "recursion limit exceeded at line 1 column 132"},
    };
    for (const auto& [text, failure] : cases) {
        auto value = parse_json(text);
        ASSERT_FALSE(value.ok()) << text;
        EXPECT_EQ(value.error(), failure) << text;
    }
}

} // namespace
} // namespace brelloc
