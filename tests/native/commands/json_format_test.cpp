/*
 * Tests format_json, which writes a JSON value as text. Object keys are sorted by byte,
 * indentation is two spaces, and empty containers stay [] and {}. Numbers take a short form that
 * reads back the same. Non-finite doubles become null, control characters are escaped, and valid
 * UTF-8 passes through unchanged. Invalid UTF-8, or nesting deeper than parse_json accepts, is
 * refused with an error status, and all formatted output reads back through parse_json.
 */
#include "commands/json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brelloc {
namespace {

using nlohmann::json;

// Returns the text of a value that is expected to format. On failure it records a test failure and
// returns an empty string, so the caller's comparison fails as well.
std::string formatted(const json& value) {
    auto text = format_json(value);
    EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error());
    return text.ok() ? text.value() : "";
}

TEST(JsonFormat, SettingsRecordComesOutSortedAndIndented) {
    json settings = json::object();
    // Inserted in the page's order; the file lists the keys in byte order.
    settings["workStart"] = "09:00";
    settings["workEnd"] = "18:00";
    settings["lunchStart"] = "12:00";
    settings["lunchEnd"] = "13:00";
    settings["workDays"] = {1, 2, 3, 4, 5};
    settings["timerFocusMinutes"] = 25;
    settings["timerBreakMinutes"] = 5;
    settings["alwaysOnTop"] = true;
    settings["tone"] = "soft";
    settings["theme"] = "default";
    EXPECT_EQ(formatted(settings), "{\n"
                                   "  \"alwaysOnTop\": true,\n"
                                   "  \"lunchEnd\": \"13:00\",\n"
                                   "  \"lunchStart\": \"12:00\",\n"
                                   "  \"theme\": \"default\",\n"
                                   "  \"timerBreakMinutes\": 5,\n"
                                   "  \"timerFocusMinutes\": 25,\n"
                                   "  \"tone\": \"soft\",\n"
                                   "  \"workDays\": [\n"
                                   "    1,\n"
                                   "    2,\n"
                                   "    3,\n"
                                   "    4,\n"
                                   "    5\n"
                                   "  ],\n"
                                   "  \"workEnd\": \"18:00\",\n"
                                   "  \"workStart\": \"09:00\"\n"
                                   "}");
}

TEST(JsonFormat, Values) {
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles always carry a fraction or an exponent: 1.0 keeps .0, and 1e15 prints in full with
    // .0. From 1e16 up, and below 1e-5, the exponent form is used with no plus sign or padding,
    // e.g. 1e-6 and 2.5e20. Keys sort by byte, so Z comes before _, which comes before a, which
    // comes before the multibyte key.
    const std::pair<json, const char*> cases[] = {
        {nullptr, "null"},
        {true, "true"},
        {json::array(), "[]"},
        {json::object(), "{}"},
        {json{{"days", json::array()}, {"more", json::object()}},
         "{\n  \"days\": [],\n  \"more\": {}\n}"},
        {json::array({json::array({1}), json{{"b", nullptr}}}),
         "[\n  [\n    1\n  ],\n  {\n    \"b\": null\n  }\n]"},
        {json{{"Z", 1}, {"a", 2}, {"\xEA\xB0\x80", 3}, {"_", 4}},
         "{\n  \"Z\": 1,\n  \"_\": 4,\n  \"a\": 2,\n  \"\xEA\xB0\x80\": 3\n}"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {json(std::int64_t{7}), "7"},
        {1.0, "1.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {0.1, "0.1"},
        {2.0 / 3, "0.6666666666666666"},
        {123456.789, "123456.789"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {2.5e20, "2.5e20"},
        {1e300, "1e300"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {-2.5, "-2.5"},
        {std::nan(""), "null"},
        {-inf, "null"},
        {"꼬닥시계", "\"꼬닥시계\""},
        {"tab\there", "\"tab\\there\""},
        {"\"q\" \\ / \x7F", "\"\\\"q\\\" \\\\ / \x7F\""},
        {"\b\f\n\r\x01\x1f", "\"\\b\\f\\n\\r\\u0001\\u001f\""},
        {std::string("nul\0end", 7), "\"nul\\u0000end\""},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(formatted(value), text);
    }
}

// The largest unsigned 64-bit integer and the escaped control characters make the round trip prove
// both exact integers and exact string bytes.
TEST(JsonFormat, EveryFormattedValueReadsBackTheSame) {
    const json value = json::parse(R"({"date":"2025-03-14","focusMinutes":50,"nested":[[],{},
        [1.5,-2,18446744073709551615,"\u0000\t\u001f"]],"openedAt":"2025-03-14T00:12:05.123Z"})");
    auto read = parse_json(formatted(value));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), value);
}

// Builds depth levels of nested arrays: depth 1 is [], and depth 3 is [[[]]], because the loop
// wraps depth - 1 times.
json nested_arrays(int depth) {
    json value = json::array();
    for (int i = 1; i < depth; ++i) {
        json outer = json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

TEST(JsonFormat, WritesOnlyWhatCanBeReadBack) {
    // 127 levels is the deepest that parse_json accepts, so the formatter must still write it.
    auto deepest_readable = format_json(nested_arrays(127));
    ASSERT_TRUE(deepest_readable.ok());
    EXPECT_TRUE(parse_json(deepest_readable.value()).ok());
    for (int depth : {128, 100000}) {
        // The wrapping object adds one level, so depth - 1 arrays inside it make exactly depth
        // levels. 128 is the first refused, and 100000 must fail with the same text.
        auto too_deep = format_json(json{{"settings", nested_arrays(depth - 1)}});
        ASSERT_FALSE(too_deep.ok()) << depth;
        EXPECT_EQ(too_deep.error(), "recursion limit exceeded");
    }
}

TEST(JsonFormat, RefusesStringsThatAreNotUtf8) {
    // Invalid UTF-8 is refused whether it sits in a value or in a key.
    EXPECT_FALSE(format_json(json{{"name", "\xFF"}}).ok());
    EXPECT_FALSE(format_json(json{{"\xC3", 1}}).ok());
}

} // namespace
} // namespace brelloc
