/*
 * Builds menus and tray icon attributes. MenuItem and Menu are plain values, and each
 * TrayIconBuilder setter stores one attribute and returns the builder for chaining. build stamps
 * the attributes with the builder's id and hands them to the app.
 */
#include "host/app.hpp"
#include "host/tray.hpp"

namespace host {

Expected<MenuItem> MenuItem::create(AppHandle&, std::string id, std::string text, bool enabled,
                                    std::optional<std::string> accelerator) {
    return MenuItem{std::move(id), std::move(text), enabled, std::move(accelerator)};
}

Expected<Menu> Menu::with_items(AppHandle&, std::vector<MenuItem> items) { return Menu{std::move(items)}; }

TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
    attributes_.tooltip = std::move(text);
    return *this;
}
TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
    attributes_.menu = std::move(menu);
    return *this;
}
TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool enabled) {
    attributes_.menu_on_left_click = enabled;
    return *this;
}
TrayIconBuilder& TrayIconBuilder::on_menu_event(MenuEventHandler handler) {
    attributes_.menu_handler = std::move(handler);
    return *this;
}
TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayEventHandler handler) {
    attributes_.icon_handler = std::move(handler);
    return *this;
}

// The attributes are moved into the app, so a second build would not reliably carry the earlier
// settings.
Expected<TrayIcon> TrayIconBuilder::build(AppHandle& app) {
    attributes_.id = id_;
    return app.add_tray_icon(std::move(attributes_));
}

} // namespace host
