/*
 * Checks that commands called over IPC check their arguments before doing anything. Each refused
 * payload must get its exact failure text and leave behind no window operation, no data folder and
 * no download. The load commands answer the same way whatever the payload is, extra keys are
 * ignored, and a JSON null is accepted as a record. Every call goes through testing::call against
 * a fresh FakeApp and UserFolders, and each test then checks the reply's handled, answered, ok and
 * value fields and what is left on disk.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brelloc {
namespace {

using nlohmann::json;

// One refused call: the command, its payload (raw bytes or JSON), and the exact text the reply
// must carry.
struct RefusedCall {
    const char* command;
    host::InvokePayload payload;
    const char* failure;
};

// json::parse throws on malformed text, so a typo in a case fails loudly instead of sending some
// other payload.
json parsed(const char* text) {
    return json::parse(text);
}

TEST(Arguments, RefusedCallsAnswerTheFailureAndRunNoBody) {
    // Commands that read named keys refuse a raw byte payload, and the failure names the first key
    // they wanted.
    const host::InvokePayload bytes = std::vector<std::uint8_t>{1, 2, 3};
    // Failures read "invalid args `key` for command `name`: reason". The cases cover a bytes
    // payload, a missing key (a top-level array, null or string has no keys), and a wrong type.
    // Floats are printed with a decimal point (1e5 becomes 100000.0), strings are quoted with
    // escapes, and when two keys are bad only the first one checked (dataUrl) is reported.
    const RefusedCall cases[] = {
        {"save_settings", bytes,
         "invalid args `settings` for command `save_settings`: command save_settings expected a "
         "value for key settings but the IPC call used a bytes payload"},
        {"save_daily_stats", bytes,
         "invalid args `stats` for command `save_daily_stats`: command save_daily_stats expected "
         "a value for key stats but the IPC call used a bytes payload"},
        {"save_report_png", bytes,
         "invalid args `dataUrl` for command `save_report_png`: command save_report_png expected "
         "a value for key dataUrl but the IPC call used a bytes payload"},
        {"set_always_on_top", bytes,
         "invalid args `enabled` for command `set_always_on_top`: command set_always_on_top "
         "expected a value for key enabled but the IPC call used a bytes payload"},
        {"reveal_report_in_folder", bytes,
         "invalid args `path` for command `reveal_report_in_folder`: command "
         "reveal_report_in_folder expected a value for key path but the IPC call used a bytes "
         "payload"},
        {"save_settings", parsed(R"({"stats": {}})"),
         "invalid args `settings` for command `save_settings`: command save_settings missing "
         "required key settings"},
        {"save_daily_stats", parsed("{}"),
         "invalid args `stats` for command `save_daily_stats`: command save_daily_stats missing "
         "required key stats"},
        {"save_report_png", parsed(R"({"filename": "a.png"})"),
         "invalid args `dataUrl` for command `save_report_png`: command save_report_png missing "
         "required key dataUrl"},
        {"save_report_png", parsed(R"({"dataUrl": "data:image/png;base64,QQ=="})"),
         "invalid args `filename` for command `save_report_png`: command save_report_png missing "
         "required key filename"},
        {"set_always_on_top", parsed("[true]"),
         "invalid args `enabled` for command `set_always_on_top`: command set_always_on_top "
         "missing required key enabled"},
        {"set_always_on_top", parsed("null"),
         "invalid args `enabled` for command `set_always_on_top`: command set_always_on_top "
         "missing required key enabled"},
        {"reveal_report_in_folder", parsed(R"("path")"),
         "invalid args `path` for command `reveal_report_in_folder`: command "
         "reveal_report_in_folder missing required key path"},
        {"set_always_on_top", parsed(R"({"enabled": 1})"),
         "invalid args `enabled` for command `set_always_on_top`: invalid type: integer `1`, "
         "expected a boolean"},
        {"set_always_on_top", parsed(R"({"enabled": -3})"),
         "invalid args `enabled` for command `set_always_on_top`: invalid type: integer `-3`, "
         "expected a boolean"},
        {"set_always_on_top", parsed(R"({"enabled": "true"})"),
         "invalid args `enabled` for command `set_always_on_top`: invalid type: string \"true\", "
         "expected a boolean"},
        {"set_always_on_top", parsed(R"({"enabled": "say \"hi\"\\\n"})"),
         "invalid args `enabled` for command `set_always_on_top`: invalid type: string "
         "\"say \\\"hi\\\"\\\\\\n\", expected a boolean"},
        {"set_always_on_top", parsed(R"({"enabled": null})"),
         "invalid args `enabled` for command `set_always_on_top`: invalid type: unit value, "
         "expected a boolean"},
        {"set_always_on_top", parsed(R"({"enabled": [true]})"),
         "invalid args `enabled` for command `set_always_on_top`: invalid type: sequence, "
         "expected a boolean"},
        {"set_always_on_top", parsed(R"({"enabled": {"on": true}})"),
         "invalid args `enabled` for command `set_always_on_top`: invalid type: map, expected a "
         "boolean"},
        {"reveal_report_in_folder", parsed(R"({"path": 1.5})"),
         "invalid args `path` for command `reveal_report_in_folder`: invalid type: floating point "
         "`1.5`, expected a string"},
        {"reveal_report_in_folder", parsed(R"({"path": 1e5})"),
         "invalid args `path` for command `reveal_report_in_folder`: invalid type: floating point "
         "`100000.0`, expected a string"},
        {"reveal_report_in_folder", parsed(R"({"path": true})"),
         "invalid args `path` for command `reveal_report_in_folder`: invalid type: boolean "
         "`true`, expected a string"},
        {"save_report_png", parsed(R"({"dataUrl": 7, "filename": false})"),
         "invalid args `dataUrl` for command `save_report_png`: invalid type: integer `7`, "
         "expected a string"},
        {"save_report_png", parsed(R"({"dataUrl": "data:,", "filename": null})"),
         "invalid args `filename` for command `save_report_png`: invalid type: unit value, "
         "expected a string"},
    };
    // Each case gets its own folders and app, so the side-effect checks see only that case.
    for (const auto& refused : cases) {
        testing::UserFolders folders;
        // Downloads exists, so a save_report_png that went ahead would have had somewhere to
        // write; the empty check below then means it wrote nothing.
        folders.make_downloads();
        testing::FakeApp app;
        auto reply = testing::call(app, refused.command, refused.payload);
        // Labels any failure below with the expected text, so the failing case can be identified.
        SCOPED_TRACE(refused.failure);
        EXPECT_TRUE(reply.handled);
        // ASSERT rather than EXPECT, because ok and value mean nothing for an unanswered call.
        ASSERT_TRUE(reply.answered);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.value, refused.failure);
        EXPECT_TRUE(app.operations.empty());
        // If the data folder is still missing, no save command got far enough to create it.
        EXPECT_FALSE(std::filesystem::exists(folders.data_home()));
        EXPECT_TRUE(testing::folder_entries(folders.home() / "Downloads").empty());
    }
}

TEST(Arguments, LoadCommandsIgnoreThePayload) {
    // One payload of each kind (bytes, empty object, object with an unrelated key, array, null);
    // every one must give the same answers.
    const host::InvokePayload payloads[] = {
        std::vector<std::uint8_t>{0xFF},
        json::object(),
        parsed(R"({"unrelated": [1, 2]})"),
        parsed("[1]"),
        json(nullptr),
    };
    testing::UserFolders folders;
    std::filesystem::create_directories(folders.app_data());
    // Only the settings file exists, so load_settings returns its parsed contents while
    // load_daily_stats finds no file.
    testing::write_file(folders.app_data() / "settings.json", R"({"tone": "spicy"})");
    for (const auto& payload : payloads) {
        testing::FakeApp app;
        auto settings = testing::call(app, "load_settings", payload);
        ASSERT_TRUE(settings.answered);
        EXPECT_TRUE(settings.ok);
        EXPECT_EQ(settings.value, parsed(R"({"tone": "spicy"})"));
        auto stats = testing::call(app, "load_daily_stats", payload);
        ASSERT_TRUE(stats.answered);
        EXPECT_TRUE(stats.ok);
        // A missing daily-stats file is answered with null, not with an error.
        EXPECT_EQ(stats.value, nullptr);
    }
}

TEST(Arguments, ExtraKeysAreIgnored) {
    testing::UserFolders folders;
    testing::FakeApp app;
    // The unknown key "extra" is ignored and does not cause a refusal.
    auto reply =
        testing::call(app, "set_always_on_top", parsed(R"({"enabled": false, "extra": 1})"));
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.value, nullptr);
    // Exactly one operation: window "main" is set NotOnTop because enabled is false.
    ASSERT_EQ(app.operations.size(), 1u);
    EXPECT_EQ(app.operations[0].first, "main");
    EXPECT_EQ(app.operations[0].second, host::WindowOperation::NotOnTop);
}

TEST(Arguments, AnyJsonValueIsTakenForARecordEvenNull) {
    testing::UserFolders folders;
    testing::FakeApp app;
    // A null record is accepted, and the extra key "x" does not stop it.
    auto reply = testing::call(app, "save_settings", parsed(R"({"settings": null, "x": 2})"));
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.value, nullptr);
    // The null record is stored as the literal text "null".
    EXPECT_EQ(testing::read_file(folders.app_data() / "settings.json"), "null");
}

} // namespace
} // namespace brelloc
