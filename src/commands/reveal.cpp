#include "commands/commands.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

namespace brelloc {

namespace {

constexpr const char* file_manager = "org.freedesktop.FileManager1";
// The checks of the bus stay short: the window waits for them.
constexpr int bus_timeout_ms = 500;

GVariant* call_bus(GDBusConnection* bus, const char* method, GVariant* arguments,
                   const char* reply_type) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, arguments,
                                       G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE,
                                       bus_timeout_ms, nullptr, nullptr);
}

// Whether a file manager runs on the bus, or would be started by it.
bool file_manager_reachable(GDBusConnection* bus) {
    g_autoptr(GVariant) owned =
        call_bus(bus, "NameHasOwner", g_variant_new("(s)", file_manager), "(b)");
    gboolean has_owner = FALSE;
    if (owned) {
        g_variant_get(owned, "(b)", &has_owner);
        if (has_owner) {
            return true;
        }
    }
    g_autoptr(GVariant) activatable = call_bus(bus, "ListActivatableNames", nullptr, "(as)");
    if (!activatable) {
        return false;
    }
    g_autofree const gchar** names = nullptr;
    g_variant_get(activatable, "(^a&s)", &names);
    for (const gchar** name = names; name && *name; ++name) {
        if (g_str_equal(*name, file_manager)) {
            return true;
        }
    }
    return false;
}

// Sends ShowItems without waiting for its answer; false when no file manager is reachable.
bool show_in_file_manager(GFile* file) {
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus || !file_manager_reachable(bus)) {
        return false;
    }
    g_autofree gchar* uri = g_file_get_uri(file);
    const gchar* uris[] = {uri, nullptr};
    g_dbus_connection_call(bus, file_manager, "/org/freedesktop/FileManager1", file_manager,
                           "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    // Hands the message to the socket before the connection may be dropped.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    return true;
}

// Starts xdg-open on the folder without waiting. Without G_SPAWN_DO_NOT_REAP_CHILD, GLib
// starts it through a short-lived intermediate process that it reaps itself, so nothing is
// left behind to reap.
host::Status open_folder(GFile* file) {
    g_autoptr(GFile) parent = g_file_get_parent(file);
    g_autofree gchar* folder = g_file_get_path(parent ? parent : file);
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), folder, nullptr};
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                       &error)) {
        if (g_error_matches(error, G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT)) {
            return host::failure("program not found");
        }
        return host::failure(error->message);
    }
    return host::success();
}

} // namespace

host::Status reveal_report_in_folder(std::string_view path) {
    const std::string path_text(path);
    struct stat info {};
    if (path_text.find('\0') != std::string::npos || ::stat(path_text.c_str(), &info) != 0) {
        return host::failure("saved report path does not exist");
    }
    g_autoptr(GFile) file = g_file_new_for_path(path_text.c_str());
    if (show_in_file_manager(file)) {
        return host::success();
    }
    return open_folder(file);
}

} // namespace brelloc
