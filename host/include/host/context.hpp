#pragma once

#include "host/acl.hpp"
#include "host/assets.hpp"
#include "host/color.hpp"
#include "host/image.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

// An absolute URL of the form scheme://host[:port]/path.
struct Url {
    std::string scheme;
    std::string host;
    std::optional<std::uint16_t> port;
    std::string path = "/";

    std::string to_string() const {
        std::string text = scheme + "://" + host;
        if (port) {
            text += ':' + std::to_string(*port);
        }
        return text + path;
    }
    bool operator==(const Url&) const = default;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPosition&) const = default;
};

struct LogicalSize {
    double width = 0;
    double height = 0;
    bool operator==(const LogicalSize&) const = default;
};

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };

// Platform window effects (blur, mica and the like) behind a transparent window.
struct WindowEffects {
    std::vector<std::string> effects;
    std::optional<std::string> state;
    std::optional<double> radius;
    std::optional<Color> color;
    bool operator==(const WindowEffects&) const = default;
};

// A window the host opens at start-up. Sizes and positions are in logical pixels; every
// default is the host's own, and an absent optional leaves the choice to the host.
struct WindowConfiguration {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::string title = "app";
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    bool resizable = true;
    bool always_on_top = false;

    bool drag_drop_enabled = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool focus = true; // focused when created; the window accepts the focus either way
    bool focusable = true;
    bool visible = true;
    bool decorations = true;
    bool shadow = true;
    bool allow_link_preview = true;
    bool general_autofill_enabled = true;

    bool center = false;
    bool fullscreen = false;
    bool transparent = false;
    bool maximized = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    bool javascript_disabled = false;
    bool disable_input_accessory_view = false;

    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> max_width;
    std::optional<double> max_height;
    // Keeps the window inside the monitor's work area, less this margin.
    std::optional<LogicalSize> prevent_overflow;
    std::optional<std::string> user_agent;
    std::optional<std::string> window_classname;
    std::optional<Theme> theme;
    std::optional<LogicalPosition> traffic_light_position;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    std::optional<WindowEffects> window_effects;
    // The label of the window that owns this one.
    std::optional<std::string> parent;
    std::optional<Url> proxy_url;
    std::optional<bool> devtools;
    std::optional<Color> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    std::optional<std::string> data_directory;
    std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
    std::optional<std::string> activity_name;
    std::optional<std::string> created_by_activity_name;
    std::optional<std::string> requested_by_scene_identifier;

    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;

    bool operator==(const WindowConfiguration&) const = default;
};

// Local files the page may load through the host's file-asset protocol.
struct AssetProtocolConfiguration {
    bool enable = false;
    std::vector<std::string> scope;
    bool operator==(const AssetProtocolConfiguration&) const = default;
};

// Brownfield: the page calls the host directly. Isolation: calls pass a sandboxed frame.
enum class PagePattern { Brownfield, Isolation };

struct SecurityConfiguration {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    // Extra response headers added to every served page, by header name.
    std::optional<std::map<std::string, std::string>> headers;
    std::vector<std::string> capabilities;
    AssetProtocolConfiguration asset_protocol;
    PagePattern pattern = PagePattern::Brownfield;
    bool freeze_prototype = false;
    // Serve pages exactly as stored, without adding policy nonces and hashes.
    bool disable_csp_modification = false;
    bool operator==(const SecurityConfiguration&) const = default;
};

struct TrayConfiguration {
    std::string icon_path;
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> tooltip;
    bool icon_as_template = false;
    bool menu_on_left_click = true;
    bool show_menu_on_left_click = true;
    bool operator==(const TrayConfiguration&) const = default;
};

struct AppSection {
    std::vector<WindowConfiguration> windows;
    SecurityConfiguration security;
    std::optional<TrayConfiguration> tray_icon;
    // Exposes the host's bridge object to the page as a global.
    bool with_global_bridge = false;
    bool macos_private_api = false;
    bool enable_gtk_app_id = false;
};

// Used while building and developing the page; the running program ignores it.
struct BuildConfiguration {
    std::optional<Url> dev_url;
    std::optional<std::string> frontend_dist;
};

// Used when installers are made; the running program ignores it.
struct PackagingConfiguration {
    bool active = false;
    std::vector<std::string> targets;
    std::optional<std::string> publisher;
    std::vector<std::string> icon;
    // A WebView2 runtime shipped with the installer; none means the system's own.
    std::optional<std::string> fixed_webview_runtime;
};

struct AppConfiguration {
    std::string product_name;
    std::string version;
    std::string identifier;
    AppSection app;
    BuildConfiguration build;
    PackagingConfiguration packaging;
    std::map<std::string, nlohmann::json> plugins;
};

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build_metadata;
    bool operator==(const SemanticVersion&) const = default;
};

struct PackageDescription {
    std::string name;
    SemanticVersion version;
    std::string_view authors;
    std::string_view description;
    std::string_view package_name;
};

struct ApplicationContext {
    AppConfiguration configuration;
    PackageDescription package;
    std::optional<Image> app_image;
    Image window_image;
    Image tray_image;
    AccessControlSet access_control;
    std::unique_ptr<AssetTable> assets;
    // Scripts that plugins add to every page.
    std::optional<std::span<const std::string_view>> plugin_scripts;
};

} // namespace host
