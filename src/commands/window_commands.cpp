/*
 * Sets whether the main window stays above other windows.
 */
#include "commands/commands.hpp"

namespace brelloc {

host::Status set_always_on_top(host::AppHandle& app, bool enabled) {
    auto window = app.get_webview_window("main");
    if (!window) {
        // When there is no window named "main", the call does nothing and still reports success.
        return host::success();
    }
    return window->set_always_on_top(enabled);
}

} // namespace brelloc
