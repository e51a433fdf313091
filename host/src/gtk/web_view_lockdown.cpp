#include "web_view_lockdown.hpp"

#include "host/os_error.hpp"
#include "object_ptr.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace host {

namespace {

// A local port bound and never listened on: every connection to it is refused, and no other
// program can take it while the process holds it.
Expected<int> closed_local_port() {
    const int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd < 0) return Expected<int>::failure(os_error_text(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        close(socket_fd);
        return Expected<int>::failure(os_error_text(error));
    }
    // The socket stays open until the process ends, so that the port stays closed.
    return ntohs(address.sin_port);
}

// WebKit's own connections ahead of any load: to a link's server as the link is clicked
// (name lookup, TCP and TLS hello, whether the click is then refused or not), to servers that
// a page or a response's headers hint at, and host names looked up ahead of use. A WebKit that
// lacks one of them has nothing to turn off; the proxy holds either way.
constexpr std::string_view speculative_features[] = {"LinkPreconnect", "LinkPreconnectEarlyHints", "LinkDNSPrefetch",
                                                     "LinkPrefetch"};

void turn_off_speculative_loads(WebKitSettings* settings) {
    GlibPtr<WebKitFeatureList, webkit_feature_list_unref> features(webkit_settings_get_all_features());
    for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
        for (auto name : speculative_features) {
            if (name == webkit_feature_get_identifier(feature)) webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
}

} // namespace

Status send_network_nowhere(WebKitWebsiteDataManager* profile) {
    auto port = closed_local_port();
    if (!port) return failure("failed to reserve a closed local port for the web view's proxy: " + port.error());
    const std::string proxy = "http://127.0.0.1:" + std::to_string(port.value());
    GlibPtr<WebKitNetworkProxySettings, webkit_network_proxy_settings_free> settings(
        webkit_network_proxy_settings_new(proxy.c_str(), nullptr));
    webkit_website_data_manager_set_network_proxy_settings(profile, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings.get());
    return success();
}

void lock_down(WebKitWebView* webview) {
    WebKitSettings* settings = webkit_web_view_get_settings(webview);
    turn_off_speculative_loads(settings);
    // The page is offered no full-screen API, and a request that comes by another road leaves
    // the window as it is.
    webkit_settings_set_enable_fullscreen(settings, FALSE);
    g_signal_connect(webview, "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    // The page gets its input's cancel event, as if the person had closed the chooser.
    g_signal_connect(webview, "run-file-chooser",
                     G_CALLBACK(+[](WebKitWebView*, WebKitFileChooserRequest* request, gpointer) -> gboolean {
                         webkit_file_chooser_request_cancel(request);
                         return TRUE;
                     }),
                     nullptr);
    // Nothing is granted: not the pointer, which WebKit would grant by itself, nor anything else.
    g_signal_connect(webview, "permission-request",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
                         webkit_permission_request_deny(request);
                         return TRUE;
                     }),
                     nullptr);
}

} // namespace host
