#include "commands/commands.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <memory>

namespace brelloc {

namespace {

constexpr const char* file_manager = "org.freedesktop.FileManager1";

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

// One reveal under way. The bus connection is its own: the shared one ends the program when
// the bus goes away. Every step takes `cancelled`, which the patience timer trips, so a bus
// or a file manager that never answers ends in the fallback as well.
struct Reveal {
    GFile* file;
    RevealAnswer answer;
    GCancellable* cancelled = g_cancellable_new();
    GDBusConnection* bus = nullptr;
    guint patience_timer = 0;

    Reveal(GFile* file, RevealAnswer answer) : file(file), answer(std::move(answer)) {}
    Reveal(const Reveal&) = delete;
    Reveal& operator=(const Reveal&) = delete;
    ~Reveal() {
        if (patience_timer != 0) {
            g_source_remove(patience_timer);
        }
        if (bus) {
            g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_object_unref(cancelled);
        g_object_unref(file);
    }
};

// Answers once: success when the file manager said yes, else whatever opening the folder gives.
void finish(Reveal* reveal, bool shown) {
    std::unique_ptr<Reveal> owned(reveal);
    RevealAnswer answer = std::move(owned->answer);
    host::Status status = shown ? host::success() : open_folder(owned->file);
    owned.reset();
    answer(std::move(status));
}

gboolean on_patience_over(gpointer data) {
    auto* reveal = static_cast<Reveal*>(data);
    reveal->patience_timer = 0;
    g_cancellable_cancel(reveal->cancelled);
    return G_SOURCE_REMOVE;
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    finish(static_cast<Reveal*>(data), reply != nullptr);
}

void on_connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* reveal = static_cast<Reveal*>(data);
    reveal->bus = g_dbus_connection_new_for_address_finish(result, nullptr);
    if (!reveal->bus) {
        finish(reveal, false);
        return;
    }
    g_autofree gchar* uri = g_file_get_uri(reveal->file);
    const gchar* uris[] = {uri, nullptr};
    // The bus starts a file manager that is installed but not running.
    g_dbus_connection_call(reveal->bus, file_manager, "/org/freedesktop/FileManager1", file_manager,
                           "ShowItems", g_variant_new("(^ass)", uris, ""), G_VARIANT_TYPE_UNIT,
                           G_DBUS_CALL_FLAGS_NONE, G_MAXINT, reveal->cancelled, on_shown, reveal);
}

} // namespace

void reveal_report_in_folder(std::string_view path, RevealAnswer answer,
                             std::chrono::milliseconds patience) {
    const std::string path_text(path);
    struct stat info {};
    if (path_text.find('\0') != std::string::npos || ::stat(path_text.c_str(), &info) != 0) {
        answer(host::failure("saved report path does not exist"));
        return;
    }
    auto* reveal = new Reveal(g_file_new_for_path(path_text.c_str()), std::move(answer));
    g_autofree gchar* address =
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) {
        finish(reveal, false);
        return;
    }
    reveal->patience_timer =
        g_timeout_add(static_cast<guint>(patience.count()), on_patience_over, reveal);
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, reveal->cancelled, on_connected, reveal);
}

} // namespace brelloc
