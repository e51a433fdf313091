/*
 * Pins the configuration, package, assets and images of the application context built at start-up,
 * read from the single static context that built_context keeps. The window tests work as a group:
 * one lists the main window's own settings, another records the host defaults of a
 * default-constructed WindowConfiguration, and a third compares the main window with a default
 * configuration given only those settings, so any other difference fails. The remaining tests
 * cover security, the tray, bridge flags, the development URL, packaging icons, package metadata,
 * the asset table, and whether the images are shared between builds.
 */
#include "context_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using host::WindowConfiguration;

// Both helpers return references into the shared static context. main_window uses at(0), which
// throws std::out_of_range if no window is declared.
const host::AppConfiguration& configuration() {
    return built_context().configuration;
}
const WindowConfiguration& main_window() {
    return configuration().app.windows.at(0);
}

TEST(ApplicationContext, CarriesTheApplicationIdentity) {
    EXPECT_EQ(configuration().product_name, "꼬닥시계");
    EXPECT_EQ(configuration().version, "0.1.0");
    EXPECT_EQ(configuration().identifier, "com.quarnelle.tuvvick");
}

// The window count is asserted first, so a wrong count ends the test before main_window is read,
// and an empty list fails here rather than throwing from at(0).
TEST(ApplicationContext, DeclaresOneMainWindowWithItsOwnSettings) {
    ASSERT_EQ(configuration().app.windows.size(), 1u);
    const auto& window = main_window();
    EXPECT_EQ(window.label, "main");
    EXPECT_TRUE(window.create);
    EXPECT_EQ(window.url, "index.html");
    EXPECT_EQ(window.title, "꼬닥살이.exe");
    EXPECT_EQ(window.width, 360);
    EXPECT_EQ(window.height, 560);
    EXPECT_EQ(window.min_width, 320);
    EXPECT_EQ(window.min_height, 460);
    EXPECT_FALSE(window.resizable);
    EXPECT_TRUE(window.always_on_top);
}

// Starts from a default WindowConfiguration, sets only the seven values the previous test checks,
// then compares the whole object with operator==. label, create and url need no assignment,
// because their defaults already equal the main window's values.
TEST(ApplicationContext, LeavesEveryOtherWindowSettingAtTheHostDefault) {
    WindowConfiguration expected;
    expected.title = "꼬닥살이.exe";
    expected.width = 360;
    expected.height = 560;
    expected.min_width = 320;
    expected.min_height = 460;
    expected.resizable = false;
    expected.always_on_top = true;
    EXPECT_TRUE(main_window() == expected);
}

// The host's own defaults, which the main window keeps for all but its telling settings.
TEST(WindowConfiguration, DefaultsAreTheHosts) {
    const WindowConfiguration defaults;
    EXPECT_EQ(defaults.label, "main");
    EXPECT_TRUE(defaults.create);
    EXPECT_EQ(defaults.url, "index.html");
    EXPECT_EQ(defaults.width, 800);
    EXPECT_EQ(defaults.height, 600);
    EXPECT_FALSE(defaults.min_width);
    EXPECT_FALSE(defaults.min_height);
    EXPECT_TRUE(defaults.resizable);
    EXPECT_FALSE(defaults.always_on_top);
    EXPECT_EQ(defaults.title_bar_style, host::TitleBarStyle::Visible);
    EXPECT_EQ(defaults.scroll_bar_style, host::ScrollBarStyle::Default);

    // Pointers to bool members let one loop check many flags. The text in each pair only labels
    // the failure message.
    const std::vector<std::pair<const char*, bool WindowConfiguration::*>> on = {
        {"dragDropEnabled", &WindowConfiguration::drag_drop_enabled},
        {"maximizable", &WindowConfiguration::maximizable},
        {"minimizable", &WindowConfiguration::minimizable},
        {"closable", &WindowConfiguration::closable},
        {"focus", &WindowConfiguration::focus},
        {"focusable", &WindowConfiguration::focusable},
        {"visible", &WindowConfiguration::visible},
        {"decorations", &WindowConfiguration::decorations},
        {"shadow", &WindowConfiguration::shadow},
        {"allowLinkPreview", &WindowConfiguration::allow_link_preview},
        {"generalAutofillEnabled", &WindowConfiguration::general_autofill_enabled},
    };
    for (const auto& [key, member] : on) {
        EXPECT_TRUE(defaults.*member) << key;
    }

    const std::vector<std::pair<const char*, bool WindowConfiguration::*>> off = {
        {"center", &WindowConfiguration::center},
        {"fullscreen", &WindowConfiguration::fullscreen},
        {"transparent", &WindowConfiguration::transparent},
        {"maximized", &WindowConfiguration::maximized},
        {"alwaysOnBottom", &WindowConfiguration::always_on_bottom},
        {"visibleOnAllWorkspaces", &WindowConfiguration::visible_on_all_workspaces},
        {"contentProtected", &WindowConfiguration::content_protected},
        {"skipTaskbar", &WindowConfiguration::skip_taskbar},
        {"hiddenTitle", &WindowConfiguration::hidden_title},
        {"acceptFirstMouse", &WindowConfiguration::accept_first_mouse},
        {"incognito", &WindowConfiguration::incognito},
        {"zoomHotkeysEnabled", &WindowConfiguration::zoom_hotkeys_enabled},
        {"browserExtensionsEnabled", &WindowConfiguration::browser_extensions_enabled},
        {"useHttpsScheme", &WindowConfiguration::use_https_scheme},
        {"javascriptDisabled", &WindowConfiguration::javascript_disabled},
        {"disableInputAccessoryView", &WindowConfiguration::disable_input_accessory_view},
    };
    for (const auto& [key, member] : off) {
        EXPECT_FALSE(defaults.*member) << key;
    }

    using Present = std::function<bool(const WindowConfiguration&)>;
    // The optional settings have different value types, so no single member-pointer type can hold
    // them all. Each lambda instead reports has_value for one field.
    const std::vector<std::pair<const char*, Present>> absent = {
        {"x", [](auto& w) { return w.x.has_value(); }},
        {"y", [](auto& w) { return w.y.has_value(); }},
        {"maxWidth", [](auto& w) { return w.max_width.has_value(); }},
        {"maxHeight", [](auto& w) { return w.max_height.has_value(); }},
        {"preventOverflow", [](auto& w) { return w.prevent_overflow.has_value(); }},
        {"userAgent", [](auto& w) { return w.user_agent.has_value(); }},
        {"windowClassname", [](auto& w) { return w.window_classname.has_value(); }},
        {"theme", [](auto& w) { return w.theme.has_value(); }},
        {"trafficLightPosition", [](auto& w) { return w.traffic_light_position.has_value(); }},
        {"tabbingIdentifier", [](auto& w) { return w.tabbing_identifier.has_value(); }},
        {"additionalBrowserArgs", [](auto& w) { return w.additional_browser_args.has_value(); }},
        {"windowEffects", [](auto& w) { return w.window_effects.has_value(); }},
        {"parent", [](auto& w) { return w.parent.has_value(); }},
        {"proxyUrl", [](auto& w) { return w.proxy_url.has_value(); }},
        {"devtools", [](auto& w) { return w.devtools.has_value(); }},
        {"backgroundColor", [](auto& w) { return w.background_color.has_value(); }},
        {"backgroundThrottling", [](auto& w) { return w.background_throttling.has_value(); }},
        {"dataDirectory", [](auto& w) { return w.data_directory.has_value(); }},
        {"dataStoreIdentifier", [](auto& w) { return w.data_store_identifier.has_value(); }},
        {"activityName", [](auto& w) { return w.activity_name.has_value(); }},
        {"createdByActivityName", [](auto& w) { return w.created_by_activity_name.has_value(); }},
        {"requestedBySceneIdentifier",
         [](auto& w) { return w.requested_by_scene_identifier.has_value(); }},
    };
    for (const auto& [key, present] : absent) {
        EXPECT_FALSE(present(defaults)) << key;
    }
}

// No policy, headers, capabilities or asset protocol are configured, and the page pattern is
// expected to be Brownfield.
TEST(ApplicationContext, ServesThePagePlainWithoutPolicy) {
    const auto& security = configuration().app.security;
    EXPECT_FALSE(security.csp);
    EXPECT_FALSE(security.dev_csp);
    EXPECT_FALSE(security.headers);
    EXPECT_TRUE(security.capabilities.empty());
    EXPECT_FALSE(security.asset_protocol.enable);
    EXPECT_TRUE(security.asset_protocol.scope.empty());
    EXPECT_EQ(security.pattern, host::PagePattern::Brownfield);
    EXPECT_FALSE(security.freeze_prototype);
    EXPECT_FALSE(security.disable_csp_modification);
}

// The tray icon is asserted present before its fields are read. It has an icon path but no id,
// title or tooltip, and both left-click menu flags are on.
TEST(ApplicationContext, DeclaresTheTrayIconTheHostNamesMain) {
    const auto& tray = configuration().app.tray_icon;
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->icon_path, "icons/icon.png");
    EXPECT_FALSE(tray->id);
    EXPECT_FALSE(tray->title);
    EXPECT_FALSE(tray->tooltip);
    EXPECT_FALSE(tray->icon_as_template);
    EXPECT_TRUE(tray->menu_on_left_click);
    EXPECT_TRUE(tray->show_menu_on_left_click);
}

TEST(ApplicationContext, ExposesTheGlobalBridgeOnly) {
    const auto& app = configuration().app;
    EXPECT_TRUE(app.with_global_bridge);
    EXPECT_FALSE(app.macos_private_api);
    EXPECT_FALSE(app.enable_gtk_app_id);
}

// The port is only checked to be set here. Its value, 1420, is pinned through to_string, which
// must render scheme, host, port and path back as one string.
TEST(ApplicationContext, ParsesTheDevelopmentServerAsALoopbackUrl) {
    const auto& build = configuration().build;
    ASSERT_TRUE(build.dev_url);
    EXPECT_EQ(build.dev_url->scheme, "http");
    EXPECT_EQ(build.dev_url->host, "localhost");
    EXPECT_TRUE(build.dev_url->port);
    EXPECT_EQ(build.dev_url->path, "/");
    EXPECT_EQ(build.dev_url->to_string(), "http://localhost:1420/");
    EXPECT_EQ(build.frontend_dist, "../dist");
}

// Icon order matters, because whole vectors are compared.
TEST(ApplicationContext, ListsThePackagingIconsInOrder) {
    const auto& packaging = configuration().packaging;
    EXPECT_EQ(packaging.icon,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/256x256.png",
                                        "icons/icon.ico", "icons/icon.icns"}));
    EXPECT_FALSE(packaging.fixed_webview_runtime);
    EXPECT_TRUE(configuration().plugins.empty());
}

// The package version is the structured form of the configuration's "0.1.0", with major, minor and
// patch of 0, 1 and 0.
TEST(ApplicationContext, DescribesThePackage) {
    const auto& package = built_context().package;
    EXPECT_EQ(package.name, "꼬닥시계");
    EXPECT_EQ(package.version, (host::SemanticVersion{0, 1, 0, "", ""}));
    EXPECT_EQ(package.authors, "Quarnelle");
    EXPECT_EQ(package.description, "꼬닥시계 / 꼬닥살이.exe");
    EXPECT_EQ(package.package_name, "brelloctuvvick");
}

// The context is built from an empty AssetTable, so iterating it yields nothing. The optional app
// image and plugin scripts are unset.
TEST(ApplicationContext, OwnsTheGivenAssetTable) {
    const auto& context = built_context();
    ASSERT_TRUE(context.assets);
    EXPECT_TRUE(context.assets->iter().empty());
    EXPECT_FALSE(context.app_image);
    EXPECT_FALSE(context.plugin_scripts);
}

// Buffer sizes are width × height × 4 bytes: 32 × 32 × 4 = 4096 and 256 × 256 × 4 = 262144.
// Building a second context and comparing data() pointers shows that both contexts refer to the
// same pixel storage rather than each holding its own.
TEST(ApplicationContext, ReferencesTheImagesInPlace) {
    const auto& context = built_context();
    EXPECT_EQ(context.window_image.width, 32u);
    EXPECT_EQ(context.window_image.height, 32u);
    EXPECT_EQ(context.window_image.rgba.size(), 4096u);
    EXPECT_EQ(context.tray_image.width, 256u);
    EXPECT_EQ(context.tray_image.height, 256u);
    EXPECT_EQ(context.tray_image.rgba.size(), 262144u);

    const auto again = brelloc::build_application_context(host::AssetTable({}, {}));
    EXPECT_EQ(again.window_image.rgba.data(), context.window_image.rgba.data());
    EXPECT_EQ(again.tray_image.rgba.data(), context.tray_image.rgba.data());
}

} // namespace
