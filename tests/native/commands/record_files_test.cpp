/*
 * Tests the load and save commands for the settings and daily-stats records, sent through the fake
 * app with user folders under a temporary home. A load creates the app data folder when needed. It
 * then answers null for a missing file, returns the parsed value, or fails with the reader's or
 * the system's text. A save writes format_json's sorted, indented text into the same folder and
 * answers null. Saves write through a symbolic link, keep its target's permissions, leave nothing
 * beside the file, and refuse a record too deep to read back while keeping the old file.
 */
#include "commands/record_files.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brelloc {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test gets fresh user folders and a fake app. folders is declared first, so it is built
// before app and destroyed after it. load sends a command with an empty argument object.
class RecordFiles : public ::testing::Test {
  protected:
    testing::Reply load(const char* command) { return testing::call(app, command, json::object()); }
    testing::UserFolders folders;
    testing::FakeApp app;
};

// A missing file is not an error: the reply is a success holding null, and no file is written.
TEST_F(RecordFiles, FirstLoadCreatesTheFolderAndAnswersNull) {
    for (const char* command : {"load_settings", "load_daily_stats"}) {
        auto reply = load(command);
        ASSERT_TRUE(reply.answered);
        EXPECT_TRUE(reply.ok);
        EXPECT_EQ(reply.value, nullptr);
    }
    EXPECT_TRUE(fs::is_directory(folders.app_data()));
    EXPECT_TRUE(testing::folder_entries(folders.app_data()).empty());
}

TEST_F(RecordFiles, StoredValuesComeBackUnchanged) {
    fs::create_directories(folders.app_data());
    // Any JSON value, not only an object, comes back as stored, and surrounding whitespace,
    // including CRLF, is ignored.
    const std::pair<const char*, json> cases[] = {
        {"null", nullptr},
        {"[1, \"two\"]", json::array({1, "two"})},
        {"-12.5", -12.5},
        {"\n{\"tone\": \"spicy\"}\r\n", json{{"tone", "spicy"}}},
    };
    for (const auto& [text, value] : cases) {
        testing::write_file(folders.app_data() / "settings.json", text);
        auto reply = load("load_settings");
        EXPECT_TRUE(reply.ok) << text;
        EXPECT_EQ(reply.value, value) << text;
    }
}

TEST_F(RecordFiles, UnreadableFilesFailWithTheReadersText) {
    fs::create_directories(folders.app_data());
    // Invalid UTF-8 is reported even where the rest would also fail to parse, and a byte order
    // mark is refused like any unexpected character.
    const std::pair<std::string, const char*> cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\xC3({}", "stream did not contain valid UTF-8"},
        {"{\"tone\": \"\xFF\"}", "stream did not contain valid UTF-8"},
        {"\xEF\xBB\xBFnull", "expected value at line 1 column 1"},
        {"{\"a\": 1,}", "trailing comma at line 1 column 9"},
        {"{\"workDays\": [1, 2,\n", "EOF while parsing a value at line 2 column 0"},
        {std::string(100000, '['), "recursion limit exceeded at line 1 column 128"},
    };
    for (const auto& [text, failure] : cases) {
        testing::write_file(folders.app_data() / "daily-stats.json", text);
        auto reply = load("load_daily_stats");
        EXPECT_FALSE(reply.ok);
        // On failure the error text is the reply's value.
        EXPECT_EQ(reply.value, failure);
    }
}

TEST_F(RecordFiles, AFolderInPlaceOfTheFileIsAReadFailure) {
    fs::create_directories(folders.app_data() / "settings.json");
    auto reply = load("load_settings");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, "Is a directory (os error 21)");
}

TEST_F(RecordFiles, SavesWriteTheFormattedRecord) {
    json stats = json::object();
    stats["date"] = "2025-03-14";
    stats["focusSessionsCompleted"] = 2;
    stats["focusMinutes"] = 50;
    stats["openedAt"] = "2025-03-14T00:12:05.123Z";
    stats["lastActiveAt"] = "2025-03-14T09:30:00.000Z";
    stats["reportSaved"] = false;
    // The record goes to the command under the stats key.
    auto reply = testing::call(app, "save_daily_stats", json{{"stats", stats}});
    ASSERT_TRUE(reply.ok) << reply.value;
    EXPECT_EQ(reply.value, nullptr);
    // Keys appear in byte order, not insertion order: focusMinutes comes before
    // focusSessionsCompleted because M sorts before S.
    EXPECT_EQ(testing::read_file(folders.app_data() / "daily-stats.json"),
              "{\n"
              "  \"date\": \"2025-03-14\",\n"
              "  \"focusMinutes\": 50,\n"
              "  \"focusSessionsCompleted\": 2,\n"
              "  \"lastActiveAt\": \"2025-03-14T09:30:00.000Z\",\n"
              "  \"openedAt\": \"2025-03-14T00:12:05.123Z\",\n"
              "  \"reportSaved\": false\n"
              "}");
    // Loading the saved file gives back the same record.
    EXPECT_EQ(load("load_daily_stats").value, stats);
}

TEST_F(RecordFiles, SavedTextKeepsHangulAndEscapesTabs) {
    auto settings = json::parse(R"({"workStart": "09:00", "workEnd": "18:00",
                                    "theme": "꼬닥\t시계", "workDays": []})");
    ASSERT_TRUE(testing::call(app, "save_settings", json{{"settings", settings}}).ok);
    // The Hangul stays as raw UTF-8 while the tab is escaped as \t.
    EXPECT_EQ(testing::read_file(folders.app_data() / "settings.json"),
              "{\n  \"theme\": \"꼬닥\\t시계\",\n  \"workDays\": [],\n  \"workEnd\": \"18:00\",\n"
              "  \"workStart\": \"09:00\"\n}");
    // No temporary file is left beside the record after the save.
    EXPECT_EQ(testing::folder_entries(folders.app_data()),
              std::vector<std::string>{"settings.json"});
}

TEST_F(RecordFiles, ALinkedSettingsFileStaysALinkAndKeepsItsPermissions) {
    fs::create_directories(folders.app_data());
    const fs::path kept = folders.home() / "dotfiles" / "settings.json";
    fs::create_directories(kept.parent_path());
    testing::write_file(kept, "{}");
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    // The link's target lives outside the data folder with owner-only read and write, so a save
    // that replaced the link instead of writing through it would show here.
    fs::create_symlink(kept, folders.app_data() / "settings.json");

    ASSERT_TRUE(testing::call(app, "save_settings", json{{"settings", {{"tone", "soft"}}}}).ok);
    EXPECT_TRUE(fs::is_symlink(folders.app_data() / "settings.json"));
    EXPECT_EQ(testing::read_file(kept), "{\n  \"tone\": \"soft\"\n}");
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Nothing else appears beside the link's target either.
    EXPECT_EQ(testing::folder_entries(kept.parent_path()),
              std::vector<std::string>{"settings.json"});
}

// A file at the data folder's path makes loads and saves alike fail with errno 17 before any
// record is touched.
TEST_F(RecordFiles, AFileWhereTheDataFolderShouldBeFailsEveryCommand) {
    fs::create_directories(folders.data_home());
    testing::write_file(folders.app_data(), "in the way");
    for (auto* command : {"load_settings", "load_daily_stats"}) {
        EXPECT_EQ(load(command).value, "File exists (os error 17)");
    }
    EXPECT_EQ(testing::call(app, "save_settings", json{{"settings", 1}}).value,
              "File exists (os error 17)");
}

// 100000 levels is far past the 127 that parse_json reads, so the save must fail at formatting and
// keep the first save's record.
TEST_F(RecordFiles, ARecordTooDeepToLoadAgainIsRefusedAndTheOldFileKept) {
    ASSERT_TRUE(testing::call(app, "save_settings", json{{"settings", {{"tone", "soft"}}}}).ok);
    json deep = json::array();
    for (int i = 0; i < 100000; ++i) {
        json outer = json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    json payload = json::object();
    payload["settings"] = std::move(deep);
    auto reply = testing::call(app, "save_settings", std::move(payload));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, "recursion limit exceeded");
    EXPECT_EQ(load("load_settings").value, json({{"tone", "soft"}}));
}

TEST_F(RecordFiles, DataFolderParentsAreCreated) {
    // app_data_folder creates the missing parents down to the app folder and returns its path; a
    // second call on the existing folder also succeeds.
    auto folder = app_data_folder(app);
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_EQ(folder.value(), folders.app_data());
    EXPECT_TRUE(fs::is_directory(folders.app_data()));
    ASSERT_TRUE(app_data_folder(app).ok());
}

TEST_F(RecordFiles, ADataHomeBlockedByAFileIsNotADirectory) {
    // A file at the data home path makes creating the folder below it fail with errno 20.
    testing::write_file(folders.data_home(), "file");
    auto folder = app_data_folder(app);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "Not a directory (os error 20)");
}

} // namespace
} // namespace brelloc
