#include "commands/file_name.hpp"

#include <gtest/gtest.h>

namespace brelloc {
namespace {

TEST(FileName, ReplacesTheNineForbiddenCharactersOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"brelloc-tuvvick-2025-03-14.png", "brelloc-tuvvick-2025-03-14.png"},
        {"a/b:c?.png", "a-b-c-.png"},
        {"..\\x.png", "..-x.png"},
        {"../../x.png", "..-..-x.png"},
        {"/\\:*?<>|\"", "---------"},
        {" 인증서\t\x01.png ", " 인증서\t\x01.png "},
        {"CON", "CON"},
        {"..", ".."},
        {"", ""},
    };
    for (const auto& [name, cleaned] : cases) {
        EXPECT_EQ(clean_file_name(name), cleaned) << name;
    }
}

TEST(FileName, RefusesNamesThatDoNotNameAFileInTheFolder) {
    const std::pair<std::string, const char*> refused[] = {
        {"", "Is a directory (os error 21)"},
        {".", "Is a directory (os error 21)"},
        {"..", "Is a directory (os error 21)"},
        {std::string("a\0b.png", 7), "file name contained an unexpected NUL byte"},
    };
    for (const auto& [name, failure] : refused) {
        auto status = check_file_name(name);
        ASSERT_FALSE(status.ok()) << name;
        EXPECT_EQ(status.error(), failure);
    }
    // Only an empty name, one dot or two dots count as the folder; three dots, a trailing space or
    // a leading dot still name ordinary files.
    for (const char* name : {"...", ". ", "..-x.png", "a\tb", ".hidden"}) {
        EXPECT_TRUE(check_file_name(name).ok()) << name;
    }
}

} // namespace
} // namespace brelloc
