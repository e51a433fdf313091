#pragma once

#include "host/app.hpp"

namespace host::plugins {

// The host's stock plugins, each with its defaults. Their commands reach the page only
// through what the access-control set grants.
Plugin shell();
Plugin dialog();
Plugin fs();

} // namespace host::plugins
