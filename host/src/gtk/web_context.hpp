#pragma once

#include "host/context.hpp"
#include "object_ptr.hpp"

#include <webkit2/webkit2.h>

namespace host {

// The one web context of the application: its profile under the local data folder, the
// app scheme serving the asset table, and page downloads saved to the Downloads folder.
ObjectPtr<WebKitWebContext> create_web_context(const ApplicationContext& context);

} // namespace host
