#pragma once

#include "tray_area.hpp"

namespace host {

// Shows the icon in the XEmbed system tray of the X display.
std::unique_ptr<TrayPresence> show_in_xembed_tray(TrayArea::Icon& icon);

} // namespace host
