/*
 * Tests host::judge_command, which sorts a command text into a refusal, an application command or
 * a module command split into module and command. It judges against an AccessControlSet built from
 * GrantedAccess. With nothing granted, texts starting with the case-sensitive prefix "plugin:" are
 * refused, except the channel-fetch command, which comes back as Module. Other tests cover
 * split_module_command, allow and deny tables, and application commands refused for a remote
 * origin or when app_permissions is set.
 */
#include "host/judge.hpp"

#include <gtest/gtest.h>

namespace {

struct JudgeCase {
    std::string text;
    host::Judgement::Kind kind;
    std::string module;
    std::string command;
};

// Lets GoogleTest print each case as its quoted text in failure messages.
void PrintTo(const JudgeCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }


class Judging : public testing::TestWithParam<JudgeCase> {};

TEST_P(Judging, NothingGrantedRefusesModuleCommandsOnly) {
    host::AccessControlSet nothing_granted({}, host::GrantedAccess{});
    auto judged = host::judge_command(nothing_granted, GetParam().text, "main", "main", {});
    EXPECT_EQ(judged.kind, GetParam().kind);
    if (judged.kind == host::Judgement::Kind::Refuse) {
        // The refusal embeds the command exactly as given, for example "Command plugin: not
        // allowed by ACL".
        EXPECT_EQ(judged.refusal, "Command " + GetParam().text + " not allowed by ACL");
    }
    if (judged.kind == host::Judgement::Kind::Module) {
        EXPECT_EQ(judged.target.module, GetParam().module);
        EXPECT_EQ(judged.target.command, GetParam().command);
    }
}

using Kind = host::Judgement::Kind;
INSTANTIATE_TEST_SUITE_P(
    Texts, Judging,
    testing::Values(JudgeCase{"plugin:window|set_always_on_top", Kind::Refuse, "", ""},
                    JudgeCase{"plugin:", Kind::Refuse, "", ""}, JudgeCase{"plugin:fs|read_file|extra", Kind::Refuse, "", ""},
                    JudgeCase{"set_always_on_top", Kind::Application, "", ""},
                    JudgeCase{"plugin", Kind::Application, "", ""}, JudgeCase{"Plugin:window|x", Kind::Application, "", ""},
                    JudgeCase{"plugi", Kind::Application, "", ""}, JudgeCase{"", Kind::Application, "", ""},
                    JudgeCase{"plugin:__HOST_CHANNELS__|fetch", Kind::Module, "__HOST_CHANNELS__", "fetch"}));

// 7 characters for "plugin:", 17 for "__HOST_CHANNELS__", 1 for the bar and 5 for "fetch" make 30.
TEST(Judging, ChannelFetchIsThirtyBytes) { EXPECT_EQ(host::channel_fetch_command.size(), 30u); }

TEST(Judging, SplitsModuleAndCommandAtBars) {
    struct Split {
        std::string text, module, command;
    };
    // The module runs to the first bar and the command to the next one. Anything after a second
    // bar is dropped, and an empty module stays empty.
    for (const auto& split : {Split{"plugin:", "", ""}, Split{"plugin:fs", "fs", ""},
                              Split{"plugin:fs|read", "fs", "read"}, Split{"plugin:fs|read|x", "fs", "read"},
                              Split{"plugin:|x", "", "x"}}) {
        auto got = host::split_module_command(split.text);
        EXPECT_EQ(got.module, split.module) << split.text;
        EXPECT_EQ(got.command, split.command) << split.text;
    }
}

host::GrantEntry local_main() { return host::GrantEntry{{"main"}, {"main"}, true, {}}; }

TEST(Judging, GrantsAllowUnlessDenied) {
    host::GrantedAccess granted;
    granted.allowed_commands["plugin:window|show"] = {local_main()};
    granted.allowed_commands["plugin:window|hide"] = {local_main()};
    // hide is both allowed and denied for the same entry, and the deny wins.
    granted.denied_commands["plugin:window|hide"] = {local_main()};
    host::AccessControlSet access({}, granted);
    EXPECT_EQ(host::judge_command(access, "plugin:window|show", "main", "main", {}).kind, Kind::Module);
    // The same allowed command is refused when both string arguments are "other", which the entry
    // from local_main does not cover.
    EXPECT_EQ(host::judge_command(access, "plugin:window|show", "other", "other", {}).kind, Kind::Refuse);
    EXPECT_EQ(host::judge_command(access, "plugin:window|hide", "main", "main", {}).kind, Kind::Refuse);
}

TEST(Judging, RemotePagesAreCheckedForApplicationCommandsToo) {
    host::AccessControlSet nothing_granted({}, host::GrantedAccess{});
    // This origin alone turns an ungranted application command into a refusal; the default origin
    // below needs app_permissions for the same result.
    host::RequestOrigin remote{false, "https://example.com/"};
    EXPECT_EQ(host::judge_command(nothing_granted, "load_settings", "main", "main", remote).kind, Kind::Refuse);
    host::GrantedAccess app_checked;
    app_checked.app_permissions = true;
    EXPECT_EQ(host::judge_command(host::AccessControlSet({}, app_checked), "load_settings", "main", "main", {}).kind,
              Kind::Refuse);
}

} // namespace
