/*
 * Builds the tray icon with a three-item menu and routes its events: the items show, hide or quit,
 * and a left click on the icon shows the main window. Failures creating the items, the menu or the
 * icon come back as a failure status.
 */
#include "tray/tray.hpp"

#include "window/main_window.hpp"

#include <cstdlib>

namespace brelloc {

host::Status setup_tray(host::AppHandle& app) {
    std::vector<host::MenuItem> items;
    // Each pair is a menu id and its label; on_tray_menu_event matches the ids.
    for (auto [id, text] : {std::pair{"show", "꼬닥시계 열기"}, {"hide", "숨기기"}, {"quit", "종료"}}) {
        auto item = host::MenuItem::create(app, id, text, true, std::nullopt);
        if (!item) return host::failure(item.error());
        items.push_back(std::move(item.value()));
    }
    auto menu = host::Menu::with_items(app, std::move(items));
    if (!menu) return host::failure(menu.error());

    // show_menu_on_left_click(false) leaves the left click to on_tray_icon_event.
    auto tray = host::TrayIconBuilder("main-tray")
                    .tooltip("꼬닥시계")
                    .menu(std::move(menu.value()))
                    .show_menu_on_left_click(false)
                    .on_menu_event(on_tray_menu_event)
                    .on_tray_icon_event(on_tray_icon_event)
                    .build(app);
    if (!tray) return host::failure(tray.error());
    return host::success();
}

void on_tray_menu_event(host::AppHandle& app, const host::MenuEvent& event) {
    if (event.id == "show") {
        show_main_window(app);
    } else if (event.id == "hide") {
        hide_main_window(app);
    } else if (event.id == "quit") {
        // If the exit request fails, cleanup runs and the process exits with 0 at once.
        if (!app.request_exit(0)) {
            app.cleanup_before_exit();
            std::exit(0);
        }
    }
}

void on_tray_icon_event(const host::TrayIcon& tray, const host::TrayIconEvent& event) {
    if (event.kind == host::TrayEventKind::Click && event.button == host::MouseButton::Left &&
        event.state == host::ButtonState::Up) {
        show_main_window(tray.app_handle());
    }
}

} // namespace brelloc
