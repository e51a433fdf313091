#include "setup/setup_app.hpp"

#include "tray/tray.hpp"

namespace brelloc {

host::Status setup_app(host::AppHandle& app) {
    if (auto tray = setup_tray(app); !tray) {
        return tray;
    }
    if (auto window = app.get_webview_window("main")) {
        // The window is configured on top already; this only makes sure of it.
        (void)window->set_always_on_top(true);
    }
    return host::success();
}

} // namespace brelloc
