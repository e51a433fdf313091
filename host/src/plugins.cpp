/*
 * Makes the three plugin descriptions, each carrying nothing but its name.
 */
#include "host/plugins.hpp"

namespace host::plugins {

Plugin shell() { return Plugin{.name = "shell"}; }
Plugin dialog() { return Plugin{.name = "dialog"}; }
Plugin fs() { return Plugin{.name = "fs"}; }

} // namespace host::plugins
