#include "window/main_window.hpp"

namespace brelloc {

void show_main_window(host::AppHandle& app) {
    auto window = app.get_webview_window("main");
    if (!window) return;
    // The tray has no one to tell of a failure: the window simply stays as it was.
    (void)window->show();
    (void)window->set_focus();
}

void hide_main_window(host::AppHandle& app) {
    if (auto window = app.get_webview_window("main")) {
        (void)window->hide(); // as for showing, a failure leaves the window as it was
    }
}

} // namespace brelloc
