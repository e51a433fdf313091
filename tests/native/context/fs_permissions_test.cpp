/*
 * Examines the fs manifest in detail: which commands single, grouped and empty permissions allow
 * or deny, the path scopes of every folder variable and the six sets built on each, the
 * deny-default and default sets, and how many permissions belong to no set. Lookups go through
 * fs_permission and set_members, which use at(), so a missing identifier throws and fails the test
 * with an exception rather than an expectation. Scopes are compared with path_scope, which builds
 * one object with a single "path" key per pattern, in order.
 */
#include "acl_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

const host::PermissionManifest& fs() {
    return built_manifest("fs");
}

const host::Permission& fs_permission(const std::string& identifier) {
    return fs().permissions.at(identifier);
}

Texts set_members(const std::string& identifier) {
    return fs().permission_sets.at(identifier).members;
}

// These allow permissions list further commands besides their own, while the matching deny
// permissions deny only the one command.
TEST(FsPermissions, TwoAllowPermissionsListMoreThanTheirOwnCommand) {
    EXPECT_EQ(fs_permission("allow-read-text-file-lines").allowed_commands,
              (Texts{"read_text_file_lines", "read_text_file_lines_next"}));
    EXPECT_EQ(fs_permission("allow-read-text-file-lines-next").allowed_commands,
              Texts{"read_text_file_lines_next"});
    EXPECT_EQ(fs_permission("allow-write-file").allowed_commands,
              (Texts{"write_file", "open", "write"}));
    EXPECT_EQ(fs_permission("deny-read-text-file-lines").denied_commands,
              Texts{"read_text_file_lines"});
    EXPECT_EQ(fs_permission("deny-write-file").denied_commands, Texts{"write_file"});
}

// Each expected list is compared as a whole vector, so order counts. The last three permissions
// allow nothing, and none of these permissions denies a command or carries a scope. Two of the
// lists end with scope-app-index and scope-app-recursive, which are also permission identifiers.
TEST(FsPermissions, GroupedAndEmptyPermissionsAllowTheirCommandsInOrder) {
    const std::vector<std::pair<std::string, Texts>> expected = {
        {"read-all",
         {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch",
          "unwatch"}},
        {"read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}},
        {"read-files",
         {"read_file", "read", "open", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"}},
        {"read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}},
        {"write-all",
         {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write",
          "write_file", "write_text_file"}},
        {"write-files",
         {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
          "write_text_file"}},
        {"create-app-specific-dirs", {"mkdir", "scope-app-index"}},
        {"read-app-specific-dirs-recursive",
         {"read_dir", "read_file", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "exists", "scope-app-recursive"}},
        {"scope", {}},
        {"deny-webview-data-linux", {}},
        {"deny-webview-data-windows", {}},
    };
    for (const auto& [identifier, allowed] : expected) {
        const auto& permission = fs_permission(identifier);
        EXPECT_EQ(permission.allowed_commands, allowed) << identifier;
        EXPECT_TRUE(permission.denied_commands.empty()) << identifier;
        EXPECT_FALSE(permission.allow_scope) << identifier;
    }
}

TEST(FsPermissions, AppDataHasItsThreeScopesAndSixSets) {
    EXPECT_EQ(fs_permission("scope-appdata").allow_scope, path_scope({"$APPDATA", "$APPDATA/*"}));
    EXPECT_EQ(fs_permission("scope-appdata-index").allow_scope, path_scope({"$APPDATA"}));
    EXPECT_EQ(fs_permission("scope-appdata-recursive").allow_scope,
              path_scope({"$APPDATA", "$APPDATA/**"}));

    EXPECT_EQ(set_members("allow-appdata-read"), (Texts{"read-all", "scope-appdata"}));
    EXPECT_EQ(set_members("allow-appdata-read-recursive"),
              (Texts{"read-all", "scope-appdata-recursive"}));
    EXPECT_EQ(set_members("allow-appdata-write"), (Texts{"write-all", "scope-appdata"}));
    EXPECT_EQ(set_members("allow-appdata-write-recursive"),
              (Texts{"write-all", "scope-appdata-recursive"}));
    EXPECT_EQ(set_members("allow-appdata-meta"), (Texts{"read-meta", "scope-appdata-index"}));
    EXPECT_EQ(set_members("allow-appdata-meta-recursive"),
              (Texts{"read-meta", "scope-appdata-recursive"}));
}

// The app scopes repeat the per-folder patterns for $APPCONFIG, $APPDATA, $APPLOCALDATA, $APPCACHE
// and $APPLOG in that order, giving 10, 5 and 10 patterns.
TEST(FsPermissions, AppGroupScopesTakeItsFiveVariablesInTheGroupsOrder) {
    EXPECT_EQ(fs_permission("scope-app").allow_scope,
              path_scope({"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA",
                          "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"}));
    EXPECT_EQ(fs_permission("scope-app-index").allow_scope,
              path_scope({"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}));
    EXPECT_EQ(
        fs_permission("scope-app-recursive").allow_scope,
        path_scope({"$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA",
                    "$APPLOCALDATA/**", "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"}));

    EXPECT_EQ(set_members("allow-app-read"), (Texts{"read-all", "scope-app"}));
    EXPECT_EQ(set_members("allow-app-read-recursive"), (Texts{"read-all", "scope-app-recursive"}));
    EXPECT_EQ(set_members("allow-app-write"), (Texts{"write-all", "scope-app"}));
    EXPECT_EQ(set_members("allow-app-write-recursive"),
              (Texts{"write-all", "scope-app-recursive"}));
    EXPECT_EQ(set_members("allow-app-meta"), (Texts{"read-meta", "scope-app-index"}));
    EXPECT_EQ(set_members("allow-app-meta-recursive"), (Texts{"read-meta", "scope-app-recursive"}));
}

// Each variable's identifier word is its name without the $ and lower-cased; for example,
// $LOCALDATA gives scope-localdata, its -index and -recursive forms, and sets such as
// allow-localdata-read. 24 variables give 72 scope permissions and 144 sets; with the six
// allow-app sets and deny-default, these make up all 151 fs sets.
TEST(FsPermissions, EveryFolderVariableHasThreeScopesAndSixSets) {
    const Texts variables = {"$APPCACHE",  "$APPCONFIG", "$APPDATA",  "$APPLOCALDATA", "$APPLOG",
                             "$AUDIO",     "$CACHE",     "$CONFIG",   "$DATA",         "$DESKTOP",
                             "$DOCUMENT",  "$DOWNLOAD",  "$EXE",      "$FONT",         "$HOME",
                             "$LOCALDATA", "$LOG",       "$PICTURE",  "$PUBLIC",       "$RESOURCE",
                             "$RUNTIME",   "$TEMP",      "$TEMPLATE", "$VIDEO"};
    for (const auto& variable : variables) {
        // Lower-casing goes through unsigned char, because std::tolower is undefined for negative
        // char values.
        std::string word = variable.substr(1);
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        SCOPED_TRACE(word);
        const auto scope = "scope-" + word;
        for (const auto& [identifier, patterns] : std::vector<std::pair<std::string, Texts>>{
                 {scope, {variable, variable + "/*"}},
                 {scope + "-index", {variable}},
                 {scope + "-recursive", {variable, variable + "/**"}}}) {
            const auto& permission = fs_permission(identifier);
            EXPECT_EQ(permission.allow_scope, path_scope(patterns)) << identifier;
            EXPECT_TRUE(permission.allowed_commands.empty()) << identifier;
            EXPECT_TRUE(permission.denied_commands.empty()) << identifier;
        }
        const auto sets = "allow-" + word;
        EXPECT_EQ(set_members(sets + "-read"), (Texts{"read-all", scope}));
        EXPECT_EQ(set_members(sets + "-read-recursive"), (Texts{"read-all", scope + "-recursive"}));
        EXPECT_EQ(set_members(sets + "-write"), (Texts{"write-all", scope}));
        EXPECT_EQ(set_members(sets + "-write-recursive"),
                  (Texts{"write-all", scope + "-recursive"}));
        EXPECT_EQ(set_members(sets + "-meta"), (Texts{"read-meta", scope + "-index"}));
        EXPECT_EQ(set_members(sets + "-meta-recursive"),
                  (Texts{"read-meta", scope + "-recursive"}));
    }
}

// deny-default exists only as a set, not as a permission. Its two members are the empty
// deny-webview-data permissions.
TEST(FsPermissions, DenyDefaultIsASetOfTwoEmptyPermissions) {
    EXPECT_FALSE(fs().permissions.contains("deny-default"));
    EXPECT_EQ(set_members("deny-default"),
              (Texts{"deny-webview-data-linux", "deny-webview-data-windows"}));
}

// Expands each default member one level: a set name is replaced by its members, and anything else
// is kept. A set nested inside a set would reach fs_permission as a set name and throw. The
// collected commands must equal the union of the create-app-specific-dirs and
// read-app-specific-dirs-recursive lists, 2 + 7 = 9 names.
TEST(FsPermissions, DefaultSetAllowsTheAppFoldersAndDeniesNothing) {
    Texts members;
    for (const auto& member : fs().default_set->members) {
        if (auto set = fs().permission_sets.find(member); set != fs().permission_sets.end()) {
            members.insert(members.end(), set->second.members.begin(), set->second.members.end());
        } else {
            members.push_back(member);
        }
    }
    std::set<std::string> allowed;
    for (const auto& member : members) {
        const auto& permission = fs_permission(member);
        allowed.insert(permission.allowed_commands.begin(), permission.allowed_commands.end());
        EXPECT_TRUE(permission.denied_commands.empty()) << member;
        EXPECT_FALSE(permission.allow_scope) << member;
    }
    EXPECT_EQ(allowed, (std::set<std::string>{"mkdir", "read_dir", "read_file", "read_text_file",
                                              "read_text_file_lines", "read_text_file_lines_next",
                                              "exists", "scope-app-index", "scope-app-recursive"}));
}

// Set membership here counts only named permission sets, not the default set. Every scoped
// permission must be in some set. Per-command allow- and deny- permissions must not be, except the
// deny-webview-data ones that form deny-default. Sixty permissions are expected outside every set,
// including the six grouped ones named at the end.
TEST(FsPermissions, SixtyPermissionsBelongToNoSet) {
    std::set<std::string> members;
    for (const auto& [identifier, set] : fs().permission_sets) {
        members.insert(set.members.begin(), set.members.end());
    }
    std::size_t outside = 0;
    for (const auto& [identifier, permission] : fs().permissions) {
        const bool per_command =
            identifier.starts_with("allow-") || identifier.starts_with("deny-");
        const bool member = members.contains(identifier);
        if (!member) {
            ++outside;
        }
        if (permission.allow_scope) {
            EXPECT_TRUE(member) << identifier;
        }
        if (per_command && !identifier.starts_with("deny-webview-data-")) {
            EXPECT_FALSE(member) << identifier;
        }
    }
    EXPECT_EQ(outside, 60u);
    for (const auto* identifier :
         {"read-dirs", "read-files", "write-files", "create-app-specific-dirs",
          "read-app-specific-dirs-recursive", "scope"}) {
        EXPECT_FALSE(members.contains(identifier)) << identifier;
    }
}

} // namespace
