#pragma once

#include "host/tray.hpp"

#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

// A tray menu as the com.canonical.dbusmenu interface describes it. Its items are numbered
// from 1 in menu order; number 0 is the root that holds them.
namespace host::menu_layout {

const MenuItem* item(const Menu& menu, std::int32_t id);

// The (ia{sv}av) layout of the node `id` with its children down to `depth` levels (-1: all),
// giving only the named properties, or all of them when none is named; null for an unknown id.
// The value is floating.
GVariant* layout(const Menu& menu, std::int32_t id, std::int32_t depth, const std::vector<std::string>& names);

// The a{sv} properties of the node `id`, as `layout` gives them; null for an unknown id.
GVariant* properties(const Menu& menu, std::int32_t id, const std::vector<std::string>& names);

} // namespace host::menu_layout
