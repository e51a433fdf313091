#include "tray/setup.hpp"

namespace brelloc {

host::Status setup_app(host::AppHandle& app) {
    if (auto tray = setup_tray(app); !tray) {
        return tray;
    }
    if (auto window = app.get_webview_window("main")) {
        (void)window->set_always_on_top(true);
    }
    return host::success();
}

void show_main_window(const host::AppHandle& app) {
    auto window = app.get_webview_window("main");
    if (!window) return;
    (void)window->show();
    (void)window->set_focus();
}

void hide_main_window(const host::AppHandle& app) {
    if (auto window = app.get_webview_window("main")) {
        (void)window->hide();
    }
}

} // namespace brelloc
