/*
 * Checks how command names map to Command values. Each of the seven exact names resolves through
 * command_named. Variants that differ in case, spacing, separator, prefix, suffix or an embedded
 * NUL are neither handled nor answered when sent through the fake app, and none of them creates
 * the app data folder.
 */
#include "commands/command_names.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brelloc {
namespace {

TEST(CommandNames, KnowsTheSevenNames) {
    const std::pair<const char*, Command> names[] = {
        {"load_settings", Command::LoadSettings},
        {"save_settings", Command::SaveSettings},
        {"load_daily_stats", Command::LoadDailyStats},
        {"save_daily_stats", Command::SaveDailyStats},
        {"save_report_png", Command::SaveReportPng},
        {"set_always_on_top", Command::SetAlwaysOnTop},
        {"reveal_report_in_folder", Command::RevealReportInFolder},
    };
    for (const auto& [name, command] : names) {
        EXPECT_EQ(command_named(name), command) << name;
    }
}

TEST(CommandNames, NearMissesAreNotHandledAndGetNoAnswer) {
    const char* near_misses[] = {
        "Load_settings", "LOAD_SETTINGS",        "load_settings ",           " load_settings",
        "load-settings", "save-report-png",      "load_settings\n",          "",
        "load_setting",  "plugin:load_settings", "reveal_report_in_folders",
    };
    testing::UserFolders folders;
    testing::FakeApp app;
    for (const char* name : near_misses) {
        auto reply = testing::call(app, name, nlohmann::json::object());
        EXPECT_FALSE(reply.handled) << '"' << name << '"';
        EXPECT_FALSE(reply.answered) << '"' << name << '"';
    }
    // The explicit length of 14 keeps the trailing NUL inside the view, so a name that matches
    // only up to that byte must still be refused.
    EXPECT_FALSE(command_named(std::string_view("load_settings\0", 14)));
    // A load would have created the app data folder, so its absence shows that no near miss
    // reached a record command.
    EXPECT_FALSE(std::filesystem::exists(folders.app_data()));
}

} // namespace
} // namespace brelloc
