/*
 * Exercises the save_report_png command through the dispatcher with a fake application and
 * temporary user folders. The payload of a data URL is written either into the Downloads folder
 * named in user-dirs.dirs or, when there is none, into the application's data folder. The reply
 * carries the written path or an error text. Each test gets fresh UserFolders and a FakeApp, and
 * calls make_downloads first when it needs a Downloads folder.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brelloc {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ReportExport : public ::testing::Test {
  protected:
    // Wraps testing::call with the two payload keys the command reads, dataUrl and filename, and
    // returns the collected Reply.
    testing::Reply save(const std::string& data_url, const std::string& filename) {
        return testing::call(app, "save_report_png",
                             json{{"dataUrl", data_url}, {"filename", filename}});
    }
    // Declared before app, so HOME and the XDG variables already point into the temporary folder
    // when app is built. Members are destroyed in reverse order, so they are restored only after
    // app is gone.
    testing::UserFolders folders;
    testing::FakeApp app;
};

TEST_F(ReportExport, WritesThePayloadIntoDownloadsAndAnswersThePath) {
    const fs::path downloads = folders.make_downloads();
    // Each case pairs a data URL with the exact bytes the file must hold afterwards. Only the text
    // after the first comma is decoded, with or without a data: prefix or base64 marker. Anything
    // after a later comma is dropped. An empty payload writes an empty file.
    const std::pair<const char*, std::string> cases[] = {
        {"data:image/png;base64,iVBORw0KGgo=", "\x89PNG\r\n\x1a\n"},
        {"data:image/png;base64,", ""},
        {"text/plain,AAAA", std::string(3, '\0')},
        {",QQ==,ignored,too", "A"},
    };
    // Every round uses the same file name, so each round replaces the last one and the folder
    // holds exactly one entry after each case.
    for (const auto& [data_url, bytes] : cases) {
        auto reply = save(data_url, "brelloc-tuvvick-2025-03-14.png");
        ASSERT_TRUE(reply.ok) << data_url << ": " << reply.value;
        EXPECT_EQ(reply.value, (downloads / "brelloc-tuvvick-2025-03-14.png").string());
        EXPECT_EQ(testing::read_file(downloads / "brelloc-tuvvick-2025-03-14.png"), bytes);
        EXPECT_EQ(testing::folder_entries(downloads),
                  std::vector<std::string>{"brelloc-tuvvick-2025-03-14.png"});
    }
    // Writing into Downloads must not create the data folder as a side effect.
    EXPECT_FALSE(fs::exists(folders.data_home()));
}

TEST_F(ReportExport, BadDataLeavesNoFileAndNoFolder) {
    // Each case pairs a malformed URL with the exact error text of the reply: no comma at all,
    // then several payloads the decoder rejects. The decoder's own messages reach the reply
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"", "invalid data url"},
        {"data:image/png;base64 QQ==", "invalid data url"},
        {"data:image/png;base64,QQ", "Invalid padding"},
        {"data:image/png;base64,QR==", "Invalid last symbol 82, offset 1."},
        {"data:image/png;base64,QUJDR", "Invalid input length: 5"},
        {"data:image/png;base64,QUJD\r\nQQ==", "Invalid symbol 13, offset 4."},
    };
    for (const auto& [data_url, failure] : cases) {
        auto reply = save(data_url, "a.png");
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.value, failure);
    }
    // A failed decode stops before any folder is created.
    EXPECT_FALSE(fs::exists(folders.data_home()));
}

TEST_F(ReportExport, WithoutDownloadsTheDataFolderIsUsedAndCreated) {
    // No make_downloads here, so there is no user-dirs.dirs. The fallback is data_home plus the
    // identifier, and the command must create that folder.
    auto reply = save("data:image/png;base64,QQ==", "a.png");
    ASSERT_TRUE(reply.ok) << reply.value;
    EXPECT_EQ(reply.value, (folders.app_data() / "a.png").string());
    EXPECT_EQ(testing::read_file(folders.app_data() / "a.png"), "A");
}

TEST_F(ReportExport, AConfiguredButMissingDownloadsFolderCountsAsNone) {
    // The config entry stays but the folder is removed, so it points at a missing path. The file
    // must go to app_data, and Downloads must not be recreated.
    fs::remove(folders.make_downloads());
    ASSERT_TRUE(save("data:,QQ==", "a.png").ok);
    EXPECT_TRUE(fs::exists(folders.app_data() / "a.png"));
    EXPECT_FALSE(fs::exists(folders.home() / "Downloads"));
}

TEST_F(ReportExport, SavingAgainReplacesTheFile) {
    const fs::path downloads = folders.make_downloads();
    // The second, shorter payload must replace the first entirely, leaving only its own bytes and
    // no second file.
    ASSERT_TRUE(save("data:,QUJD", "day.png").ok);
    ASSERT_TRUE(save("data:,QQ==", "day.png").ok);
    EXPECT_EQ(testing::read_file(downloads / "day.png"), "A");
    EXPECT_EQ(testing::folder_entries(downloads), std::vector<std::string>{"day.png"});
}

TEST_F(ReportExport, FileNamesAreCleanedAndNeverLeaveTheFolder) {
    const fs::path downloads = folders.make_downloads("Downloads/inner");
    // Separators and the characters / : ? become '-', so every name stays directly inside
    // downloads. Other control characters are kept. Empty, ".", ".." and names with an embedded
    // NUL fail. The 13-byte string constructor keeps the NUL that a plain literal would cut off.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"a/b:c?.png", "a-b-c-.png"},
        {"..\\x.png", "..-x.png"},
        {"../../escape.png", "..-..-escape.png"},
        {"/etc/passwd", "-etc-passwd"},
        {"tab\there\x01.png", "tab\there\x01.png"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {std::string("x.png\0../../y", 13), std::nullopt},
    };
    // Only names that succeed are collected, then sorted to match the sorted output of
    // folder_entries.
    std::vector<std::string> expected_files;
    for (const auto& [name, cleaned] : cases) {
        auto reply = save("data:,QQ==", name);
        if (cleaned) {
            ASSERT_TRUE(reply.ok) << name << ": " << reply.value;
            EXPECT_EQ(reply.value, (downloads / *cleaned).string());
            expected_files.push_back(*cleaned);
        } else {
            EXPECT_FALSE(reply.ok) << name;
        }
    }
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(testing::folder_entries(downloads), expected_files);
    // The parent holds nothing but "inner", so no name escaped upward.
    EXPECT_EQ(testing::folder_entries(downloads.parent_path()), std::vector<std::string>{"inner"});
    // ".." names the folder itself, so the write fails with the operating system's directory error
    // text.
    EXPECT_EQ(save("data:,QQ==", "..").value, "Is a directory (os error 21)");
}

TEST_F(ReportExport, AFolderNameThatIsNotUtf8IsAnsweredWithReplacementCharacters) {
    // The folder name holds a byte that is not valid UTF-8. The file is written under the raw
    // name, but the reply spells that byte as U+FFFD's UTF-8 encoding.
    const fs::path downloads = folders.make_downloads("D\xFF");
    auto reply = save("data:,QQ==", "a.png");
    ASSERT_TRUE(reply.ok) << reply.value;
    EXPECT_EQ(reply.value, (folders.home() / "D\xEF\xBF\xBD" / "a.png").string());
    EXPECT_TRUE(fs::exists(downloads / "a.png"));
}

} // namespace
} // namespace brelloc
