#pragma once

#include "tray_area.hpp"

#include <gio/gio.h>

namespace host {

// The icon's menu exported as a com.canonical.dbusmenu object, for the notification area to
// draw; a chosen item goes to the application's menu handlers. An icon without a menu has an
// empty one: a root with no children.
class DbusMenuObject {
  public:
    DbusMenuObject(GDBusConnection* connection, const char* path, TrayArea::Icon& icon);
    ~DbusMenuObject();
    DbusMenuObject(const DbusMenuObject&) = delete;
    DbusMenuObject& operator=(const DbusMenuObject&) = delete;

  private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                            GError**, gpointer self);
    const Menu& menu() const;
    void clicked(std::int32_t id) const;

    GDBusConnection* connection_;
    TrayArea::Icon& icon_;
    unsigned registration_ = 0;
};

} // namespace host
