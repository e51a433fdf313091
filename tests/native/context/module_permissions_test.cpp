/*
 * Checks the permission manifests from `built_manifest` and `built_manifests` against three
 * hand-kept tables: commands per module, allow permissions that cover extra commands, and
 * default-set members. Every listed command must have an allow and a deny permission, each naming
 * exactly that command and no scope. Core modules and shell may hold nothing but those pairs, and
 * dialog's permissions are compared entry by entry. Default sets must list their members in the
 * given order; module sets may only name the module's own allow permissions, and the core set must
 * name the default set of each `core:` module.
 */
#include "acl_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Each manifest's commands, in ascending order.
// clang-format off
const std::vector<std::pair<std::string, Texts>> module_commands = {
    {"core", {}},
    {"core:app", {
        "app_hide", "app_show", "bundle_type", "default_window_icon",
        "fetch_data_store_identifiers", "host_version", "identifier", "name", "register_listener",
        "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
        "supports_multiple_windows", "version"
    }},
    {"core:event", {"emit", "emit_to", "listen", "unlisten"}},
    {"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"core:menu", {
        "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
        "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
        "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
        "set_checked", "set_enabled", "set_icon", "set_text", "text"
    }},
    {"core:path", {
        "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"
    }},
    {"core:resources", {"close"}},
    {"core:tray", {
        "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
        "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"
    }},
    {"core:webview", {
        "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
        "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
        "set_webview_background_color", "set_webview_focus", "set_webview_position",
        "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide",
        "webview_position", "webview_show", "webview_size"
    }},
    {"core:window", {
        "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
        "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
        "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
        "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize", "minimize",
        "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
        "request_user_attention", "scale_factor", "scene_identifier", "set_always_on_bottom",
        "set_always_on_top", "set_background_color", "set_badge_count", "set_badge_label",
        "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon",
        "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects",
        "set_enabled", "set_focus", "set_focusable", "set_fullscreen", "set_icon",
        "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size",
        "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable",
        "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints",
        "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
        "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging",
        "theme", "title", "toggle_maximize", "unmaximize", "unminimize"
    }},
    {"dialog", {"message", "open", "save"}},
    {"fs", {
        "copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read",
        "read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "remove", "rename", "seek", "size",
        "start_accessing_security_scoped_resource", "stat",
        "stop_accessing_security_scoped_resource", "truncate", "unwatch", "watch", "write",
        "write_file", "write_text_file"
    }},
    {"shell", {"execute", "kill", "open", "spawn", "stdin_write"}},
};
// clang-format on

// The allow permissions that allow more than their own command.
const std::map<std::pair<std::string, std::string>, Texts> wider_allow_permissions = {
    {{"fs", "allow-read-text-file-lines"}, {"read_text_file_lines", "read_text_file_lines_next"}},
    {{"fs", "allow-write-file"}, {"write_file", "open", "write"}},
};

// Each manifest's default-set members, in their order.
// clang-format off
const std::vector<std::pair<std::string, Texts>> default_set_members = {
    {"core", {
        "core:path:default", "core:event:default", "core:window:default", "core:webview:default",
        "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
        "core:tray:default"
    }},
    {"core:app", {
        "allow-version", "allow-name", "allow-host-version", "allow-identifier",
        "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
        "allow-supports-multiple-windows"
    }},
    {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
    {"core:image", {
        "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"
    }},
    {"core:menu", {
        "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove",
        "allow-remove-at", "allow-items", "allow-get", "allow-popup", "allow-create-default",
        "allow-set-as-app-menu", "allow-set-as-window-menu", "allow-text", "allow-set-text",
        "allow-is-enabled", "allow-set-enabled", "allow-set-accelerator",
        "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp",
        "allow-is-checked", "allow-set-checked", "allow-set-icon"
    }},
    {"core:path", {
        "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
        "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"
    }},
    {"core:resources", {"allow-close"}},
    {"core:tray", {
        "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
        "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
        "allow-set-icon-as-template", "allow-set-icon-with-as-template",
        "allow-set-show-menu-on-left-click"
    }},
    {"core:webview", {
        "allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
        "allow-internal-toggle-devtools"
    }},
    {"core:window", {
        "allow-get-all-windows", "allow-scale-factor", "allow-inner-position",
        "allow-outer-position", "allow-inner-size", "allow-outer-size", "allow-is-fullscreen",
        "allow-is-minimized", "allow-is-maximized", "allow-is-focused", "allow-is-decorated",
        "allow-is-resizable", "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable",
        "allow-is-visible", "allow-is-enabled", "allow-title", "allow-current-monitor",
        "allow-primary-monitor", "allow-monitor-from-point", "allow-available-monitors",
        "allow-cursor-position", "allow-theme", "allow-is-always-on-top", "allow-activity-name",
        "allow-scene-identifier", "allow-internal-toggle-maximize"
    }},
    {"dialog", {"allow-message", "allow-save", "allow-open"}},
    {"fs", {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}},
    {"shell", {"allow-open"}},
};
// clang-format on

std::string hyphenated(std::string name) {
    // The parameter is taken by value, so only the copy is rewritten; for example `read_text_file`
    // becomes `read-text-file`.
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// Forms each identifier from the command, for example `set_app_theme` gives `allow-set-app-theme`
// and `deny-set-app-theme`, then checks both permissions' allowed and denied lists.
TEST(ModulePermissions, EveryCommandHasItsAllowAndDenyPair) {
    for (const auto& [module, commands] : module_commands) {
        const auto& permissions = built_manifest(module).permissions;
        for (const auto& command : commands) {
            // Each failure then reports the module and command that caused it, even though the
            // loop has many iterations.
            SCOPED_TRACE(module + " " + command);
            const auto allow_identifier = "allow-" + hyphenated(command);
            const auto deny_identifier = "deny-" + hyphenated(command);
            // Both are asserts so that the `at` lookups below cannot throw for a missing
            // identifier.
            ASSERT_TRUE(permissions.contains(allow_identifier));
            ASSERT_TRUE(permissions.contains(deny_identifier));
            const auto& allow = permissions.at(allow_identifier);
            const auto& deny = permissions.at(deny_identifier);

            // The lookup key is the module and identifier pair, so `allow-write-file` is widened
            // only in `fs`; it must then allow `write_file`, `open` and `write` in that order.
            auto wider = wider_allow_permissions.find({module, allow_identifier});
            // Vector equality compares order as well as content, so a single-command allow must
            // hold exactly `{command}`.
            EXPECT_EQ(allow.allowed_commands,
                      wider == wider_allow_permissions.end() ? Texts{command} : wider->second);
            EXPECT_TRUE(allow.denied_commands.empty());
            EXPECT_FALSE(allow.allow_scope);
            EXPECT_TRUE(deny.allowed_commands.empty());
            // A deny covers only its own command even where the matching allow is wider;
            // `deny-write-file` denies `write_file` alone.
            EXPECT_EQ(deny.denied_commands, Texts{command});
            EXPECT_FALSE(deny.allow_scope);
        }
    }
}

// The count must be exactly two per command, for example 8 for the four `core:event` commands and
// 0 for `core`. Dialog is skipped because it holds extra ask and confirm pairs, checked in the
// next test, and fs is skipped as well.
TEST(ModulePermissions, CoreModulesAndShellHoldOnlyTheirPairs) {
    for (const auto& [module, commands] : module_commands) {
        if (module == "dialog" || module == "fs") {
            continue;
        }
        EXPECT_EQ(built_manifest(module).permissions.size(), 2 * commands.size()) << module;
    }
}

// The expected list is in ascending identifier order, so this also requires the manifest's
// permissions to iterate in that order. Ask and confirm both resolve to the `message` command.
TEST(ModulePermissions, DialogAsksAndConfirmsWithTheMessageCommand) {
    struct Expected {
        std::string identifier;
        Texts allowed;
        Texts denied;
    };
    const std::vector<Expected> expected = {
        {"allow-ask", {"message"}, {}},     {"allow-confirm", {"message"}, {}},
        {"allow-message", {"message"}, {}}, {"allow-open", {"open"}, {}},
        {"allow-save", {"save"}, {}},       {"deny-ask", {}, {"message"}},
        {"deny-confirm", {}, {"message"}},  {"deny-message", {}, {"message"}},
        {"deny-open", {}, {"open"}},        {"deny-save", {}, {"save"}},
    };
    const auto& permissions = built_manifest("dialog").permissions;
    // Checking the size first ensures the paired walk never steps `permission` past the end.
    ASSERT_EQ(permissions.size(), expected.size());
    auto permission = permissions.begin();
    for (const auto& each : expected) {
        EXPECT_EQ(permission->first, each.identifier);
        EXPECT_EQ(permission->second.allowed_commands, each.allowed) << each.identifier;
        EXPECT_EQ(permission->second.denied_commands, each.denied) << each.identifier;
        ++permission;
    }
}

// The size check together with the lookup of each listed module ties this table to the full set of
// built manifests.
TEST(ModulePermissions, DefaultSetsListTheirMembersInOrder) {
    ASSERT_EQ(default_set_members.size(), built_manifests().size());
    for (const auto& [module, members] : default_set_members) {
        // Asserted before the dereference below, so a manifest without a default set fails here
        // and does not crash.
        ASSERT_TRUE(built_manifest(module).default_set) << module;
        EXPECT_EQ(built_manifest(module).default_set->members, members) << module;
    }
}

// `core` is skipped because its members name other modules' sets. `fs` is skipped because its set
// holds entries such as `deny-default` that are not allow permissions.
TEST(ModulePermissions, ModuleDefaultSetsHoldOnlyTheirOwnAllowPermissions) {
    for (const auto& [module, manifest] : built_manifests()) {
        if (module == "core" || module == "fs") {
            continue;
        }
        for (const auto& member : manifest.default_set->members) {
            EXPECT_TRUE(member.starts_with("allow-")) << module << " " << member;
            EXPECT_TRUE(manifest.permissions.contains(member)) << module << " " << member;
        }
    }
}

// The `core` manifest must have no permissions or sets of its own and act only as a list of the
// other core modules' default sets.
TEST(ModulePermissions, CoreDefaultSetNamesTheDefaultSetOfEachCoreModule) {
    const auto& core = built_manifest("core");
    EXPECT_TRUE(core.permissions.empty());
    EXPECT_TRUE(core.permission_sets.empty());

    std::set<std::string> named;
    for (const auto& member : core.default_set->members) {
        ASSERT_TRUE(member.ends_with(":default")) << member;
        // Strips the suffix, for example `core:path:default` becomes `core:path`.
        named.insert(member.substr(0, member.size() - std::string(":default").size()));
    }
    std::set<std::string> core_modules;
    for (const auto& [module, manifest] : built_manifests()) {
        // `core` itself lacks the colon, so only its sub-modules are counted.
        if (module.starts_with("core:")) {
            core_modules.insert(module);
        }
    }
    EXPECT_EQ(core_modules.size(), 9u);
    // Set equality ignores order, and it fails both when a core module is left out and when a
    // named set has no module.
    EXPECT_EQ(named, core_modules);
}

} // namespace
