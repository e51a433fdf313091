#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace host {

// Whether the web view is showing one of the application's own pages.
bool shows_app_page(WebKitWebView* webview);

// Keeps a window's web view on the application's own pages: every navigation of a document
// that is not one of them, in any frame, and every new window is refused, leaving the
// current page as it is. Its context menu keeps only the clipboard and input-method items,
// and printing opens nothing.
void keep_to_app_pages(WebKitWebView* webview);

// Makes the window take every drop itself, and do nothing with it, so that nothing dropped
// reaches the web view's own handling (which would load a dropped link or file).
void take_drops(GtkWindow* window, WebKitWebView* webview);

} // namespace host
