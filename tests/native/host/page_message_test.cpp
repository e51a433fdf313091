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
        auto parsed = host::parse_message(c.text);
        ASSERT_TRUE(parsed.is_string()) << c.text;
        EXPECT_EQ(parsed.get<std::string>(), c.value) << c.text;
    }
}

TEST(PageMessage, TextThatIsNotJsonIsDiscarded) {
    for (auto text : {"", "{", "{\"a\":}", "not json"}) {
        EXPECT_TRUE(host::parse_message(text).is_discarded()) << text;
    }
}

} // namespace
