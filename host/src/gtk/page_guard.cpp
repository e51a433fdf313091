#include "page_guard.hpp"

#include "host/navigation.hpp"

#include <string_view>

namespace host {

bool shows_app_page(WebKitWebView* webview) {
    const char* page = webkit_web_view_get_uri(webview);
    return page != nullptr && is_app_document(page);
}

namespace {

// A link to data the page made itself, clicked in one of the application's pages: the page's
// way of saving a file. It becomes a download and never a document.
bool is_page_made_download(WebKitWebView* webview, WebKitNavigationAction* action, std::string_view uri) {
    return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
           shows_app_page(webview) && (uri.starts_with("data:") || uri.starts_with("blob:"));
}

gboolean decide_policy(WebKitWebView* webview, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view target = uri != nullptr ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_document(target)) {
        webkit_policy_decision_use(decision);
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_page_made_download(webview, action, target)) {
        webkit_policy_decision_download(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

} // namespace

void keep_to_app_pages(WebKitWebView* webview) {
    g_signal_connect(webview, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    // A new window is refused by creating none.
    g_signal_connect(webview, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                         return nullptr;
                     }),
                     nullptr);
}

void take_drops(GtkWindow* window, WebKitWebView* webview) {
    gtk_drag_dest_unset(GTK_WIDGET(webview));
    gtk_drag_dest_set(GTK_WIDGET(window), GTK_DEST_DEFAULT_ALL, nullptr, 0,
                      GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    gtk_drag_dest_add_uri_targets(GTK_WIDGET(window));
    gtk_drag_dest_add_text_targets(GTK_WIDGET(window));
    gtk_drag_dest_add_image_targets(GTK_WIDGET(window));
}

} // namespace host
