/*
 * Reports a finished download to its page by running a script that dispatches an event on the
 * page's window.
 */
#include "download_outcome.hpp"

#include <nlohmann/json.hpp>

namespace host {

void tell_page_download_ended(WebKitWebView* webview, const std::string& name,
                              const std::optional<std::string>& failure) {
    const nlohmann::json detail = {
        {"name", name},
        {"saved", !failure},
        {"error", failure ? nlohmann::json(*failure) : nlohmann::json(nullptr)},
    };
    // ASCII-only output, with invalid UTF-8 replaced rather than throwing, keeps any name or
    // reason a valid literal inside the script.
    const std::string script =
        "window.dispatchEvent(new CustomEvent(\"host-download-ended\", { detail: " +
        detail.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + " }));";
    webkit_web_view_evaluate_javascript(webview, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

} // namespace host
