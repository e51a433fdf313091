#pragma once

#include "host/app.hpp"
#include "host/tray.hpp"

namespace brelloc {

// The application's own tray icon "main-tray" with its menu, and its two handlers.
host::Status setup_tray(host::AppHandle& app);
void on_tray_menu_event(host::AppHandle& app, const host::MenuEvent& event);
void on_tray_icon_event(const host::TrayIcon& tray, const host::TrayIconEvent& event);

} // namespace brelloc
