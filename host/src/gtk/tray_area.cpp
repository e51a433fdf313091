// GtkStatusIcon is deprecated in GTK 3 but is the only XEmbed tray icon GTK offers.
#define GDK_DISABLE_DEPRECATION_WARNINGS

#include "host/app.hpp"
#include "pixbuf.hpp"
#include "tray_area.hpp"

#include <gtk/gtk.h>

namespace host {

namespace {

// An icon without a picture still needs something to show: a blank square.
GdkPixbuf* blank_pixbuf() {
    GdkPixbuf* blank = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
    gdk_pixbuf_fill(blank, 0x00000000);
    return blank;
}

GtkWidget* build_menu(TrayArea::Icon& icon) {
    GtkWidget* menu = gtk_menu_new();
    for (const auto& item : icon.attributes.menu->items) {
        GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
        gtk_widget_set_sensitive(widget, item.enabled);
        g_object_set_data_full(G_OBJECT(widget), "item-id", g_strdup(item.id.c_str()), g_free);
        g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* widget, gpointer data) {
                             auto* area = static_cast<TrayArea*>(data);
                             area->dispatch_menu_event(
                                 static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "item-id")));
                         }),
                         icon.area);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    gtk_widget_show_all(menu);
    g_object_ref_sink(menu);
    return menu;
}

void report(TrayArea::Icon& icon, TrayIconEvent event) {
    if (!icon.attributes.icon_handler) return;
    event.id = icon.attributes.id;
    icon.attributes.icon_handler(*icon.handle, event);
}

MouseButton button_of(guint button) {
    return button == 1 ? MouseButton::Left : button == 3 ? MouseButton::Right : MouseButton::Middle;
}

gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto& icon = *static_cast<TrayArea::Icon*>(data);
    TrayIconEvent reported;
    reported.position = {event->x_root, event->y_root};
    reported.button = button_of(event->button);
    reported.kind = event->type == GDK_2BUTTON_PRESS ? TrayEventKind::DoubleClick : TrayEventKind::Click;
    reported.state = ButtonState::Down;
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS) report(icon, reported);
    bool opens_menu = icon.menu != nullptr && event->type == GDK_BUTTON_PRESS &&
                      (event->button == 3 || (event->button == 1 && icon.attributes.menu_on_left_click));
    if (opens_menu) {
        gtk_menu_popup_at_pointer(GTK_MENU(icon.menu), reinterpret_cast<GdkEvent*>(event));
        return TRUE;
    }
    return FALSE;
}

gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto& icon = *static_cast<TrayArea::Icon*>(data);
    TrayIconEvent reported;
    reported.position = {event->x_root, event->y_root};
    reported.button = button_of(event->button);
    reported.state = ButtonState::Up;
    report(icon, reported);
    return FALSE;
}

} // namespace

TrayArea::~TrayArea() { remove_all(); }

Expected<TrayIcon> TrayArea::add(TrayIconBuilder::Attributes attributes) {
    GdkPixbuf* picture = attributes.image ? pixbuf_of(*attributes.image) : blank_pixbuf();
    GtkStatusIcon* status_icon = gtk_status_icon_new_from_pixbuf(picture);
    g_object_unref(picture);
    if (status_icon == nullptr) {
        return Expected<TrayIcon>::failure("failed to create tray icon " + attributes.id);
    }
    auto& icon = icons_.emplace_back(Icon{this, std::move(attributes), status_icon, nullptr, nullptr});
    icon.handle = std::make_unique<TrayIcon>(&app_, icon.attributes.id);
    if (icon.attributes.tooltip) gtk_status_icon_set_tooltip_text(status_icon, icon.attributes.tooltip->c_str());
    if (icon.attributes.menu) icon.menu = build_menu(icon);
    if (icon.attributes.menu_handler) menu_handlers_.push_back(icon.attributes.menu_handler);
    g_signal_connect(status_icon, "button-press-event", G_CALLBACK(on_button_press), &icon);
    g_signal_connect(status_icon, "button-release-event", G_CALLBACK(on_button_release), &icon);
    gtk_status_icon_set_visible(status_icon, TRUE);
    return TrayIcon(&app_, icon.attributes.id);
}

void TrayArea::remove_all() {
    for (auto& icon : icons_) {
        gtk_status_icon_set_visible(icon.status_icon, FALSE);
        g_signal_handlers_disconnect_by_data(icon.status_icon, &icon);
        g_object_unref(icon.status_icon);
        if (icon.menu) g_object_unref(icon.menu);
    }
    icons_.clear();
    menu_handlers_.clear();
}

void TrayArea::dispatch_menu_event(const std::string& id) {
    auto handlers = menu_handlers_;
    for (auto& handler : handlers) handler(app_, MenuEvent{id});
}

} // namespace host
