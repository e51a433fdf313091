#pragma once

#include "host/tray.hpp"
#include "object_ptr.hpp"

#include <list>
#include <memory>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GtkWidget GtkWidget;
typedef union _GdkEvent GdkEvent;

namespace host {

// An icon as one kind of notification area shows it; it leaves the area when destroyed.
class TrayPresence {
  public:
    virtual ~TrayPresence() = default;
};

// The notification-area icons of the application and the menu handlers that every
// menu of the application reports to. Each icon is shown as a StatusNotifierItem while a
// StatusNotifierWatcher owns its name on the session bus, and in the XEmbed system tray
// otherwise; the icons follow the watcher as it comes and goes.
class TrayArea {
  public:
    explicit TrayArea(AppHandle& app);
    ~TrayArea();

    Expected<TrayIcon> add(TrayIconBuilder::Attributes attributes);
    void remove_all();
    void dispatch_menu_event(const std::string& id);
    std::size_t size() const { return icons_.size(); }
    AppHandle& app() const { return app_; }

    struct Icon {
        TrayArea* area;
        TrayIconBuilder::Attributes attributes;
        unsigned number; // among the icons made by this process, from 1
        ObjectPtr<GtkWidget> menu;
        std::unique_ptr<TrayIcon> handle;
        std::unique_ptr<TrayPresence> presence;

        // Hands the event to the icon's own handler, if it has one.
        void report(TrayIconEvent event) const;
        // Opens the icon's menu, if it has one, at the pointer; `trigger` may be null.
        void pop_up_menu(const GdkEvent* trigger) const;
    };

  private:
    enum class Kind { Xembed, StatusNotifier };
    // Shows the icon in the area there is now; false when it cannot be made.
    bool show(Icon& icon) const;
    void follow(Kind kind);

    AppHandle& app_;
    std::list<Icon> icons_;
    std::vector<MenuEventHandler> menu_handlers_;
    ObjectPtr<GDBusConnection> bus_;
    unsigned watch_ = 0;
    Kind kind_ = Kind::Xembed;
    unsigned made_ = 0;
};

// A session-bus connection of the tray's own: unlike the shared one, it does not end the
// process when the bus goes away.
ObjectPtr<GDBusConnection> connect_session_bus();

} // namespace host
