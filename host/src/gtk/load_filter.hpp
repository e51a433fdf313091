#pragma once

#include "host/context.hpp"

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

namespace host {

// Called with the compiled filter, or with nothing and the reason when it could not be made.
using LoadFilterReady = std::function<void(WebKitUserContentFilter* filter, const std::string& error)>;

// Compiles, into the application's cache folder, the content rules that block every load a
// page asks for (subresources, fetches, sockets, workers' loads) except of the application's
// own resources, of data: addresses and of the application's blob: addresses.
void compile_load_filter(const ApplicationContext& context, LoadFilterReady ready);

} // namespace host
