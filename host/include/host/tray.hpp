/*
 * Declares a tray icon, its menu and the events they report. TrayIconBuilder gathers an id, a
 * tooltip, a menu, the left-click behaviour and two handlers into Attributes, and build turns them
 * into a TrayIcon tied to an AppHandle. Menu events reach a MenuEventHandler together with the
 * handle, and icon events reach a TrayEventHandler together with the icon.
 */
#pragma once

#include "host/expected.hpp"
#include "host/image.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

class AppHandle;

// Items and menus are made through create and with_items, which return an Expected, so making
// either one can fail.
struct MenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
    std::optional<std::string> accelerator;

    static Expected<MenuItem> create(AppHandle& app, std::string id, std::string text, bool enabled,
                                     std::optional<std::string> accelerator);
};

struct Menu {
    std::vector<MenuItem> items;
    static Expected<Menu> with_items(AppHandle& app, std::vector<MenuItem> items);
};

struct MenuEvent {
    std::string id;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };
enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };

struct Position {
    double x = 0;
    double y = 0;
};

struct Rect {
    Position position;
    double width = 0;
    double height = 0;
};

struct TrayIconEvent {
    TrayEventKind kind = TrayEventKind::Click;
    std::string id;
    Position position;
    Rect rect;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
};

// Keeps the AppHandle as a plain pointer that it never owns or deletes. app_handle dereferences
// that pointer unchecked, so the handle must not be null and must outlive the icon.
class TrayIcon {
  public:
    TrayIcon(AppHandle* app, std::string id) : app_(app), id_(std::move(id)) {}
    AppHandle& app_handle() const { return *app_; }
    const std::string& id() const { return id_; }

  private:
    AppHandle* app_;
    std::string id_;
};

using MenuEventHandler = std::function<void(AppHandle&, const MenuEvent&)>;
using TrayEventHandler = std::function<void(const TrayIcon&, const TrayIconEvent&)>;

class TrayIconBuilder {
  public:
    explicit TrayIconBuilder(std::string id) : id_(std::move(id)) {}
    TrayIconBuilder& tooltip(std::string text);
    TrayIconBuilder& menu(Menu menu);
    TrayIconBuilder& show_menu_on_left_click(bool enabled);
    TrayIconBuilder& on_menu_event(MenuEventHandler handler);
    TrayIconBuilder& on_tray_icon_event(TrayEventHandler handler);
    Expected<TrayIcon> build(AppHandle& app);

    // Holds everything build receives. The tooltip and the menu stay unset unless given,
    // menu_on_left_click starts true and image starts null.
    struct Attributes {
        std::string id;
        std::optional<std::string> tooltip;
        std::optional<Menu> menu;
        bool menu_on_left_click = true;
        const Image* image = nullptr;
        MenuEventHandler menu_handler;
        TrayEventHandler icon_handler;
    };

  private:
    std::string id_;
    Attributes attributes_;
};

} // namespace host
