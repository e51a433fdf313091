#pragma once

#include "host/tray.hpp"

#include <list>
#include <memory>
#include <string>
#include <vector>

typedef struct _GtkStatusIcon GtkStatusIcon;
typedef struct _GtkWidget GtkWidget;

namespace host {

// The notification-area icons of the application and the menu handlers that every
// menu of the application reports to.
class TrayArea {
  public:
    explicit TrayArea(AppHandle& app) : app_(app) {}
    ~TrayArea();

    Expected<TrayIcon> add(TrayIconBuilder::Attributes attributes);
    void remove_all();
    void dispatch_menu_event(const std::string& id);
    std::size_t size() const { return icons_.size(); }

    struct Icon {
        TrayArea* area;
        TrayIconBuilder::Attributes attributes;
        GtkStatusIcon* status_icon = nullptr;
        GtkWidget* menu = nullptr;
        std::unique_ptr<TrayIcon> handle;
    };

  private:
    AppHandle& app_;
    std::list<Icon> icons_;
    std::vector<MenuEventHandler> menu_handlers_;
};

} // namespace host
