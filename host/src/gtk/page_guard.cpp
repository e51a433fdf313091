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
           shows_app_page(webview) && is_app_download(uri);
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

// What only moves text between the page and the clipboard or the input method; every other
// item of the web view's menu could open, reload, download or save something.
bool loads_nothing(WebKitContextMenuAction action) {
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
        return true;
    default:
        return false;
    }
}

bool is_separator(WebKitContextMenuItem* item) { return webkit_context_menu_item_is_separator(item); }

// Keeps the menu's harmless items, without separators left at its ends or side by side; an
// empty menu is not shown.
gboolean trim_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    bool after_item = false;
    for (GList* at = items; at != nullptr; at = at->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
        const bool kept = is_separator(item) ? after_item : loads_nothing(webkit_context_menu_item_get_stock_action(item));
        if (!kept) webkit_context_menu_remove(menu, item);
        if (kept) after_item = !is_separator(item);
    }
    g_list_free(items);
    GList* last = g_list_last(webkit_context_menu_get_items(menu));
    if (last != nullptr && is_separator(WEBKIT_CONTEXT_MENU_ITEM(last->data))) {
        webkit_context_menu_remove(menu, WEBKIT_CONTEXT_MENU_ITEM(last->data));
    }
    return webkit_context_menu_get_n_items(menu) == 0;
}

} // namespace

void keep_to_app_pages(WebKitWebView* webview) {
    g_signal_connect(webview, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    // A new window is refused by creating none.
    g_signal_connect(webview, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                         return nullptr;
                     }),
                     nullptr);
    g_signal_connect(webview, "context-menu", G_CALLBACK(trim_context_menu), nullptr);
    // Printing would open a window of its own, and the page's timers stop while it shows.
    g_signal_connect(webview, "print", G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer) -> gboolean {
                         return TRUE;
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
