#include "gtk/message_length.hpp"

#include "gtk/object_ptr.hpp"

#include <gtest/gtest.h>

namespace {

// Texts about the limit (64 MiB as UTF-8), each made in a JavaScript context of its own.
TEST(MessageLength, TheLimitHoldsInUtf8Bytes) {
    struct Case {
        const char* text;
        bool exceeds;
    };
    const Case cases[] = {
        {"'x'.repeat(64 * 1024 * 1024)", false},
        {"'x'.repeat(64 * 1024 * 1024 + 1)", true},
        // Three bytes each: 22369621 of them are a byte short of the limit.
        {R"('\uac00'.repeat(22369621) + 'x')", false},
        {R"('\uac00'.repeat(22369621) + 'xy')", true},
        {R"('\u00e9'.repeat(32 * 1024 * 1024))", false},
        {R"('\u00e9'.repeat(32 * 1024 * 1024) + 'x')", true},
        // A surrogate pair is one character of four bytes.
        {R"('\ud83d\ude00'.repeat(16 * 1024 * 1024))", false},
        {R"('\ud83d\ude00'.repeat(16 * 1024 * 1024) + 'x')", true},
        // A lone surrogate counts as the three bytes of U+FFFD.
        {R"('\ud800'.repeat(22369621) + 'x')", false},
        {R"('\ud800'.repeat(22369621) + 'xy')", true},
        {R"('\ude00'.repeat(22369621) + 'x')", false},
        {R"('\ude00'.repeat(22369621) + 'xy')", true},
    };
    for (const auto& c : cases) {
        host::ObjectPtr<JSCContext> context(jsc_context_new());
        host::ObjectPtr<JSCValue> text(jsc_context_evaluate(context.get(), c.text, -1));
        ASSERT_TRUE(jsc_value_is_string(text.get())) << c.text;
        EXPECT_EQ(host::exceeds_message_limit(text.get()), c.exceeds) << c.text;
    }
}

} // namespace
