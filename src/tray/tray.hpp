#pragma once

#include "host/app.hpp"
#include "host/tray.hpp"

namespace brelloc {

// The setup hook: makes the tray icon, then puts the window "main" on top.
host::Status setup_app(host::AppHandle& app);

void show_main_window(const host::AppHandle& app);
void hide_main_window(const host::AppHandle& app);

host::Status setup_tray(host::AppHandle& app);
void on_tray_menu_event(host::AppHandle& app, const host::MenuEvent& event);
void on_tray_icon_event(const host::TrayIcon& tray, const host::TrayIconEvent& event);

} // namespace brelloc
