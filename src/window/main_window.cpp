#include "window/main_window.hpp"

namespace brelloc {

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
