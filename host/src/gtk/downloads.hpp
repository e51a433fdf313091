#pragma once

#include "host/context.hpp"

#include <webkit2/webkit2.h>

namespace host {

// Saves the page downloads of the application's own data into the Downloads folder, whole
// or not at all: each is written to a temporary beside its target and renamed over the
// target once it holds every byte the download declared and received. Every other download
// is cancelled before it writes anything. The page is told how each of its downloads ended
// (tell_page_download_ended), and a download that fails is told to the user over its window.
void take_downloads(WebKitWebContext* web_context, const ApplicationContext& context);

} // namespace host
