/*
 * Tests host::parse_message, which parses page text as JSON into fields and moves the values of a
 * top-level "bytes" array into bytes, with a validity flag. It also tests host::own_call_id, which
 * reads a call id from the start of a message carrying a given key. Text that is not JSON leaves
 * fields discarded, and lone UTF-16 surrogates inside strings become U+FFFD.
 */
#include "page_message.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PageMessage, LoneSurrogatesBecomeReplacementCharacters) {
    struct Case {
        std::string text;
        std::string value;
    };
    for (const auto& c : {Case{R"("plain")", "plain"}, Case{R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
                          Case{R"("a\ud800b")", "a\xEF\xBF\xBD" "b"}, Case{R"("\udc00")", "\xEF\xBF\xBD"},
                          Case{R"("\ud800\ud800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                          Case{R"("\\ud800")", "\\ud800"}}) {
        auto parsed = host::parse_message(c.text).fields;
        ASSERT_TRUE(parsed.is_string()) << c.text;
        EXPECT_EQ(parsed.get<std::string>(), c.value) << c.text;
    }
}

TEST(PageMessage, TextThatIsNotJsonIsDiscarded) {
    for (auto text : {"", "{", "{\"a\":}", "not json"}) {
        EXPECT_TRUE(host::parse_message(text).fields.is_discarded()) << text;
    }
}

TEST(PageMessage, TheValuesOfTheBytesArrayAreTakenOutOfTheFields) {
    struct Case {
        std::string text;
        std::vector<std::uint8_t> bytes;
        bool valid;
        nlohmann::json fields;
    };
    // The array is always left empty in fields. Values are taken up to the first one that is not
    // an integer from 0 to 255, so [1,256] keeps 1 and is invalid. With a repeated key the last
    // one wins, and a top-level array is left as it is.
    const Case cases[] = {
        {R"({"id":1,"bytes":[0,1,127,255]})", {0, 1, 127, 255}, true, {{"id", 1}, {"bytes", nlohmann::json::array()}}},
        {R"({"bytes":[]})", {}, true, {{"bytes", nlohmann::json::array()}}},
        {R"({"bytes":[1,256]})", {1}, false, {{"bytes", nlohmann::json::array()}}},
        {R"({"bytes":[-1]})", {}, false, {{"bytes", nlohmann::json::array()}}},
        {R"({"bytes":[1.5]})", {}, false, {{"bytes", nlohmann::json::array()}}},
        {R"({"bytes":["1",null,true]})", {}, false, {{"bytes", nlohmann::json::array()}}},
        {R"({"bytes":[[1],{"a":2}]})", {}, false, {{"bytes", nlohmann::json::array()}}},
        {R"({"bytes":[9],"bytes":[8,7]})", {8, 7}, true, {{"bytes", nlohmann::json::array()}}},
        // Only the message's own "bytes" is taken out.
        {R"({"payload":{"bytes":[1,2]},"list":[3]})", {}, true,
         {{"payload", {{"bytes", {1, 2}}}}, {"list", {3}}}},
        {R"([[1,2]])", {}, true, {{1, 2}}},
    };
    for (const auto& c : cases) {
        auto parsed = host::parse_message(c.text);
        EXPECT_EQ(parsed.bytes, c.bytes) << c.text;
        EXPECT_EQ(parsed.bytes_valid, c.valid) << c.text;
        EXPECT_EQ(parsed.fields, c.fields) << c.text;
    }
}

TEST(PageMessage, TheCallIdIsReadFromTheBeginningOfTheBridgesOwnMessages) {
    const std::string key = "00112233445566778899aabbccddeeff";
    struct Case {
        std::string head;
        std::optional<std::uint64_t> id;
    };
    // The head must begin with the key field, then id as an unsigned decimal followed by a comma.
    // The largest uint64 passes and one more overflows. A missing comma, a sign, an empty or
    // quoted value, another key, the key placed second or a cut-off key gives no id.
    const Case cases[] = {
        {R"({"key":")" + key + R"(","id":7,"cmd":"save_report_png","payload":{"dataU)", 7},
        {R"({"key":")" + key + R"(","id":18446744073709551615,"cmd")", 18446744073709551615u},
        {R"({"key":")" + key + R"(","id":18446744073709551616,"cmd")", std::nullopt},
        {R"({"key":")" + key + R"(","id":7)", std::nullopt},
        {R"({"key":")" + key + R"(","id":-7,)", std::nullopt},
        {R"({"key":")" + key + R"(","id":,)", std::nullopt},
        {R"({"key":")" + key + R"(","id":"7",)", std::nullopt},
        {R"({"key":"ffeeddccbbaa99887766554433221100","id":7,)", std::nullopt},
        {R"({"id":7,"key":")" + key + R"(",)", std::nullopt},
        {R"({"key":")" + key.substr(0, 10), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::own_call_id(c.head, key), c.id) << c.head;
    }
}

} // namespace
