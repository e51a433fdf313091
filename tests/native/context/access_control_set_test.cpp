/*
 * Checks the permission manifests held by the built application context, and how its access
 * control judges commands. Each test reads the one shared context from built_context, through
 * built_manifests and built_manifest, so every test sees the same map of thirteen manifests keyed
 * by module. The first tests pin sizes, totals and which fields are empty. The later ones confirm
 * that nothing is granted, so every catalogued module command is refused by judge_command, while
 * the application's own set_always_on_top is judged an application command.
 */
#include "acl_fixture.hpp"

#include "host/judge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// One expected row per module: the number of permissions, of named permission sets, and of members
// in the default set.
struct ManifestSize {
    std::string module;
    std::size_t permissions;
    std::size_t sets;
    std::size_t default_members;
};

// In key order.
const std::vector<ManifestSize> manifest_sizes = {
    {"core", 0, 0, 9},           {"core:app", 30, 0, 8},   {"core:event", 8, 0, 4},
    {"core:image", 10, 0, 5},    {"core:menu", 44, 0, 22}, {"core:path", 16, 0, 8},
    {"core:resources", 2, 0, 1}, {"core:tray", 24, 0, 12}, {"core:webview", 36, 0, 4},
    {"core:window", 156, 0, 28}, {"dialog", 10, 0, 3},     {"fs", 140, 151, 3},
    {"shell", 10, 0, 1},
};

// Iterating the std::map yields modules in key order, so the table must stay sorted. "core"
// precedes "core:app" because it is a prefix of it, and "core:window" precedes "dialog".
TEST(AccessControlSet, HoldsTheThirteenManifestsInKeyOrder) {
    std::vector<std::string> modules;
    for (const auto& [module, manifest] : built_manifests()) {
        modules.push_back(module);
    }
    std::vector<std::string> expected;
    for (const auto& size : manifest_sizes) {
        expected.push_back(size.module);
    }
    EXPECT_EQ(modules.size(), 13u);
    EXPECT_EQ(modules, expected);
}

// ASSERT_TRUE ends the test at the first module without a default set, because the next line
// dereferences it. SCOPED_TRACE puts the module name in every failure message.
TEST(AccessControlSet, EachManifestHasItsSizes) {
    for (const auto& size : manifest_sizes) {
        SCOPED_TRACE(size.module);
        const auto& manifest = built_manifest(size.module);
        EXPECT_EQ(manifest.permissions.size(), size.permissions);
        EXPECT_EQ(manifest.permission_sets.size(), size.sets);
        ASSERT_TRUE(manifest.default_set);
        EXPECT_EQ(manifest.default_set->members.size(), size.default_members);
    }
}

// The first totals are column sums of manifest_sizes: permissions are
// 30+8+10+44+16+2+24+36+156+10+140+10 = 486, sets come only from fs (151), and default members add
// up to 108. The 145 scope values match the fs scopes checked elsewhere: 24 folder variables with
// 2+1+2 patterns each give 120, and scope-app, scope-app-index and scope-app-recursive add
// 10+5+10.
TEST(AccessControlSet, AddsUpToItsTotals) {
    std::size_t permissions = 0, sets = 0, default_sets = 0, default_members = 0, scope_values = 0;
    for (const auto& [module, manifest] : built_manifests()) {
        permissions += manifest.permissions.size();
        sets += manifest.permission_sets.size();
        if (manifest.default_set) {
            ++default_sets;
            default_members += manifest.default_set->members.size();
        }
        for (const auto& [identifier, permission] : manifest.permissions) {
            scope_values += permission.allow_scope ? permission.allow_scope->size() : 0;
        }
    }
    EXPECT_EQ(permissions, 486u);
    EXPECT_EQ(sets, 151u);
    EXPECT_EQ(default_sets, 13u);
    EXPECT_EQ(default_members, 108u);
    EXPECT_EQ(scope_values, 145u);
}

// Checks both maps of every module, so a record stored under a different name fails with its
// module in the message.
TEST(AccessControlSet, EveryKeyIsTheIdentifierOfItsRecord) {
    for (const auto& [module, manifest] : built_manifests()) {
        for (const auto& [key, permission] : manifest.permissions) {
            EXPECT_EQ(key, permission.identifier) << module;
        }
        for (const auto& [key, set] : manifest.permission_sets) {
            EXPECT_EQ(key, set.identifier) << module;
        }
    }
}

// Only fs is exempt from the allow_scope check, because its scope permissions carry path patterns.
// Every module must still have a default set named "default", which is asserted before it is
// dereferenced.
TEST(AccessControlSet, CarriesNoDescriptionDenyScopePlatformVersionOrSchema) {
    for (const auto& [module, manifest] : built_manifests()) {
        SCOPED_TRACE(module);
        EXPECT_FALSE(manifest.global_scope_schema);
        ASSERT_TRUE(manifest.default_set);
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_EQ(manifest.default_set->description, "");
        for (const auto& [identifier, set] : manifest.permission_sets) {
            EXPECT_EQ(set.description, "") << identifier;
        }
        for (const auto& [identifier, permission] : manifest.permissions) {
            SCOPED_TRACE(identifier);
            EXPECT_FALSE(permission.description);
            EXPECT_FALSE(permission.deny_scope);
            EXPECT_FALSE(permission.platforms);
            EXPECT_FALSE(permission.version);
            if (module != "fs") {
                EXPECT_FALSE(permission.allow_scope);
            }
        }
    }
}

// value_or with an empty vector lets permissions without a scope skip the inner loop. Each entry
// must be an object with exactly one key, "path", holding a string; this is the shape path_scope
// builds.
TEST(AccessControlSet, EveryScopeValueIsOnePathPattern) {
    for (const auto& [identifier, permission] : built_manifest("fs").permissions) {
        for (const auto& value : permission.allow_scope.value_or(std::vector<host::ScopeValue>{})) {
            ASSERT_TRUE(value.is_object()) << identifier;
            EXPECT_EQ(value.size(), 1u) << identifier;
            EXPECT_TRUE(value.contains("path") && value["path"].is_string()) << identifier;
        }
    }
}

// An empty grant is what the refusal tests below expect to see in judge_command's answers.
TEST(AccessControlSet, GrantsNothing) {
    const auto& granted = built_context().access_control.granted();
    EXPECT_TRUE(granted.allowed_commands.empty());
    EXPECT_TRUE(granted.denied_commands.empty());
    EXPECT_TRUE(granted.command_scopes.empty());
    EXPECT_TRUE(granted.global_scopes.empty());
    EXPECT_FALSE(granted.app_permissions);
}

// Collects a (module, identifier) pair for each allowed or denied command that has the same name
// as an application command; a permission naming such a command twice would add its pair twice.
// Only the window module's allow and deny pair for set_always_on_top may appear, in map order,
// allow before deny.
TEST(AccessControlSet, CoversNoneOfTheApplicationsOwnCommands) {
    const std::vector<std::string> application_commands = {
        "load_settings",   "save_settings",     "load_daily_stats",       "save_daily_stats",
        "save_report_png", "set_always_on_top", "reveal_report_in_folder"};
    std::vector<std::pair<std::string, std::string>> naming;
    for (const auto& [module, manifest] : built_manifests()) {
        for (const auto& [identifier, permission] : manifest.permissions) {
            for (const auto* list : {&permission.allowed_commands, &permission.denied_commands}) {
                for (const auto& command : *list) {
                    if (std::find(application_commands.begin(), application_commands.end(),
                                  command) != application_commands.end()) {
                        naming.emplace_back(module, identifier);
                    }
                }
            }
        }
    }
    const std::vector<std::pair<std::string, std::string>> window_module_only = {
        {"core:window", "allow-set-always-on-top"}, {"core:window", "deny-set-always-on-top"}};
    EXPECT_EQ(naming, window_module_only);
}

// Builds each command text as plugin:<module>|<command>, so core modules yield texts such as
// plugin:core:app|…, and expects each one to be refused with the exact ACL message.
TEST(AccessControlSet, RefusesEveryModuleCommandItCatalogues) {
    const auto& access = built_context().access_control;
    const host::RequestOrigin local;
    for (const auto& [module, manifest] : built_manifests()) {
        for (const auto& [identifier, permission] : manifest.permissions) {
            for (const auto& command : permission.allowed_commands) {
                const auto text = "plugin:" + module + "|" + command;
                const auto judgement = host::judge_command(access, text, "main", "main", local);
                EXPECT_EQ(judgement.kind, host::Judgement::Kind::Refuse) << text;
                EXPECT_EQ(judgement.refusal, "Command " + text + " not allowed by ACL");
            }
        }
    }
}

// The bare name is expected to be judged an application command, while the same name under the
// plugin:window prefix is refused with the ACL message.
TEST(AccessControlSet, LetsTheApplicationsAlwaysOnTopPassWhileTheWindowModulesIsRefused) {
    const auto& access = built_context().access_control;
    const host::RequestOrigin local;
    EXPECT_EQ(host::judge_command(access, "set_always_on_top", "main", "main", local).kind,
              host::Judgement::Kind::Application);
    const auto module_command =
        host::judge_command(access, "plugin:window|set_always_on_top", "main", "main", local);
    EXPECT_EQ(module_command.kind, host::Judgement::Kind::Refuse);
    EXPECT_EQ(module_command.refusal, "Command plugin:window|set_always_on_top not allowed by ACL");
}

} // namespace
