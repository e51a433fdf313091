#pragma once

#include "tray_area.hpp"

namespace host {

// Shows the icon as a StatusNotifierItem: on the session-bus connection all items share, under
// the name "org.kde.StatusNotifierItem-PID-N", registered with the StatusNotifierWatcher.
// Destroying one closes that connection, which takes every item out of the area at once.
std::unique_ptr<TrayPresence> show_as_status_notifier_item(TrayArea::Icon& icon);

} // namespace host
