#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace host {

// Tells the page in `webview` how a download it started ended: the event
// "host-download-ended" on its window, whose detail is { name, saved, error }, the name the
// file was asked under, whether it was put in place, and else the reason it was not (null
// when saved).
void tell_page_download_ended(WebKitWebView* webview, const std::string& name,
                              const std::optional<std::string>& failure);

} // namespace host
