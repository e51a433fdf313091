/*
 * Keeps the application's tray icons in a list and shows each one through one of two presences.
 * While the watcher name has an owner on the tray's own session-bus connection, an icon is shown
 * as a StatusNotifierItem; otherwise it is shown as an XEmbed status icon. The constructor picks
 * the kind with a blocking NameHasOwner call, then watches the name so that follow re-shows every
 * icon when the owner appears or vanishes. add builds the icon's GTK menu, and each item's
 * activation goes through dispatch_menu_event to every stored menu handler. A std::list keeps each
 * Icon at a fixed address, which the references held by presences and signal handlers rely on.
 */
#include "tray_area.hpp"

#include "host/app.hpp"
#include "sni_tray.hpp"
#include "xembed_tray.hpp"

#include <gtk/gtk.h>

#include <cmath>

namespace host {

namespace {

// Used both for the start-up NameHasOwner query and for the name watch that follows it.
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";

// Precondition: icon.attributes.menu is non-null, which add checks before calling.
// g_object_ref_sink takes the menu's floating reference, so the returned ObjectPtr owns it.
ObjectPtr<GtkWidget> build_menu(TrayArea::Icon& icon) {
    ObjectPtr<GtkWidget> menu(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
    for (const auto& item : icon.attributes.menu->items) {
        GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
        gtk_widget_set_sensitive(widget, item.enabled);
        // The id is copied onto the widget and freed with it, so the activate callback does not
        // depend on how long the Attributes string lives.
        g_object_set_data_full(G_OBJECT(widget), "item-id", g_strdup(item.id.c_str()), g_free);
        // The unary + turns the captureless lambda into a plain function pointer that G_CALLBACK
        // can cast.
        g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* widget, gpointer data) {
                             auto* area = static_cast<TrayArea*>(data);
                             area->dispatch_menu_event(
                                 static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "item-id")));
                         }),
                         icon.area);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), widget);
    }
    // GTK 3 menu items are created hidden, so without this the menu would pop up empty.
    gtk_widget_show_all(menu.get());
    return menu;
}

// Asked at once, so that the icons made at start-up go straight to the right area.
bool watcher_owned(GDBusConnection* bus) {
    const GlibPtr<GVariant, g_variant_unref> reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", watcher_name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    // A failed call leaves reply null and owned FALSE, so the area starts on XEmbed.
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

} // namespace

// The event's id is overwritten with the icon's own id, and the icon's TrayIcon handle is passed
// with it. An icon without a handler drops its events.
void TrayArea::Icon::report(TrayIconEvent event) const {
    if (!attributes.icon_handler) return;
    event.id = attributes.id;
    attributes.icon_handler(*handle, event);
}

void TrayArea::Icon::pop_up_menu(const GdkEvent* trigger) const {
    if (!menu) return;
    if (trigger != nullptr) return gtk_menu_popup_at_pointer(GTK_MENU(menu.get()), trigger);
    // Asked over the bus, with no event to place it by: under the pointer, on the root window.
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    // A 1×1 rectangle at the pointer. Pairing the rectangle's south-east corner with the menu's
    // north-west corner puts the menu's top-left just below and right of the pointer.
    GdkRectangle at{0, 0, 1, 1};
    gdk_device_get_position(pointer, nullptr, &at.x, &at.y);
    gtk_menu_popup_at_rect(GTK_MENU(menu.get()), gdk_get_default_root_window(), &at, GDK_GRAVITY_SOUTH_EAST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
}

// With no bus connection, kind_ stays Xembed and no watch is set, so every icon uses XEmbed for
// the area's whole life. The watch's first report normally matches the kind just queried, and
// follow ignores it.
TrayArea::TrayArea(AppHandle& app) : app_(app), bus_(connect_session_bus()) {
    if (!bus_) return;
    kind_ = watcher_owned(bus_.get()) ? Kind::StatusNotifier : Kind::Xembed;
    watch_ = g_bus_watch_name_on_connection(
        bus_.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, gpointer area) {
            static_cast<TrayArea*>(area)->follow(Kind::StatusNotifier);
        },
        +[](GDBusConnection*, const gchar*, gpointer area) { static_cast<TrayArea*>(area)->follow(Kind::Xembed); },
        this, nullptr);
}

// The watch is stopped first, so no follow callback can reach the area while its icons are
// destroyed.
TrayArea::~TrayArea() {
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    remove_all();
}

Expected<TrayIcon> TrayArea::add(TrayIconBuilder::Attributes attributes) {
    // The number comes from ++made_, so the first icon is 1 and numbers are never reused, even
    // after remove_all.
    auto& icon = icons_.emplace_back(Icon{this, std::move(attributes), ++made_, nullptr, nullptr, nullptr});
    icon.handle = std::make_unique<TrayIcon>(&app_, icon.attributes.id);
    if (icon.attributes.menu) icon.menu = build_menu(icon);
    // On failure, the icon just appended is popped so the list holds only icons that were shown.
    // The id is copied first because popping destroys the attributes.
    if (!show(icon)) {
        const std::string id = icon.attributes.id;
        icons_.pop_back();
        return Expected<TrayIcon>::failure("failed to create tray icon " + id);
    }
    // The handler is stored only after the icon is shown. Every stored handler then receives the
    // menu events of every icon, not just this one.
    if (icon.attributes.menu_handler) menu_handlers_.push_back(icon.attributes.menu_handler);
    return TrayIcon(&app_, icon.attributes.id);
}

bool TrayArea::show(Icon& icon) const {
    // The old presence is destroyed before the new one is made, so an icon is never in both areas
    // at once.
    icon.presence.reset();
    icon.presence = kind_ == Kind::StatusNotifier ? show_as_status_notifier_item(icon) : show_in_xembed_tray(icon);
    return icon.presence != nullptr;
}

// The result of show is ignored here, so an icon that cannot be made in the new area stays in the
// list with a null presence.
void TrayArea::follow(Kind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    for (auto& icon : icons_) show(icon);
}

void TrayArea::remove_all() {
    // Clearing the list destroys each presence, which takes the icons out of their area.
    icons_.clear();
    menu_handlers_.clear();
}

void TrayArea::dispatch_menu_event(const std::string& id) {
    // Handlers are called on a copy, so a handler that adds icons or calls remove_all does not
    // disturb the loop.
    auto handlers = menu_handlers_;
    for (auto& handler : handlers) handler(app_, MenuEvent{id});
}

// A private connection made from the session bus address; the message-bus flag makes it register
// with the bus. Returns null if there is no address or the connection fails.
ObjectPtr<GDBusConnection> connect_session_bus() {
    TextPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!address) return nullptr;
    return ObjectPtr<GDBusConnection>(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

Picture themed_placeholder(unsigned size) {
    ObjectPtr<GtkStyleContext> style(gtk_style_context_new());
    GlibPtr<GtkWidgetPath, gtk_widget_path_unref> path(gtk_widget_path_new());
    gtk_widget_path_append_type(path.get(), GTK_TYPE_WINDOW);
    gtk_style_context_set_path(style.get(), path.get());
    GdkRGBA foreground;
    gtk_style_context_get_color(style.get(), GTK_STATE_FLAG_NORMAL, &foreground);
    // GdkRGBA channels run from 0 to 1 and are rounded to bytes: 0.5 gives lround(127.5) = 128,
    // and 1.0 gives 255.
    const auto byte = [](double channel) { return static_cast<std::uint8_t>(std::lround(channel * 255)); };
    return placeholder_picture(size, Color{byte(foreground.red), byte(foreground.green), byte(foreground.blue)});
}

} // namespace host
