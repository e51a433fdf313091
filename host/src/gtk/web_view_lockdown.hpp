#pragma once

#include "host/expected.hpp"

#include <webkit2/webkit2.h>

namespace host {

// Points the profile's network proxy at a port of this process's own that accepts nothing,
// so that whatever WebKit still tries to open for a page is refused on this machine, before
// any name is resolved or any byte sent.
Status send_network_nowhere(WebKitWebsiteDataManager* profile);

// What a web view would otherwise do for its page on its own, turned off: connecting and
// resolving ahead of a link click or a hint, the file chooser, the whole screen and the
// pointer.
void lock_down(WebKitWebView* webview);

} // namespace host
