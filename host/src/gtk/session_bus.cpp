#include "session_bus.hpp"

#include <gio/gio.h>

namespace host {

void outlive_session_bus() {
    // The reference is never given back: GLib holds the shared connection only as long as
    // someone does, and one made again later would end the process on close after all.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
}

} // namespace host
