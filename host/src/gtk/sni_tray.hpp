#pragma once

#include "tray_area.hpp"

namespace host {

// Shows the icon as a StatusNotifierItem: on a session-bus connection of its own, under the
// name "org.kde.StatusNotifierItem-PID-N", registered with the StatusNotifierWatcher.
// Destroying it closes that connection, which takes the item out of the area.
std::unique_ptr<TrayPresence> show_as_status_notifier_item(TrayArea::Icon& icon);

} // namespace host
