#include "window_place.hpp"

namespace host {

namespace {

constexpr const char* place_key = "host-place-before-hiding";

struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

const Place* place_of(GtkWidget* window) {
    return static_cast<const Place*>(g_object_get_data(G_OBJECT(window), place_key));
}

// A window manager may still place a window that asks for its position only as the program's
// wish (openbox does, to keep it whole on the screen); once mapped, a move is obeyed.
gboolean move_back_once_mapped(GtkWidget* window, GdkEvent*, gpointer) {
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(move_back_once_mapped), nullptr);
    if (const Place* place = place_of(window)) gtk_window_move(GTK_WINDOW(window), place->x, place->y);
    return FALSE;
}

} // namespace

void hide_keeping_place(GtkWindow* window) {
    if (!gtk_widget_get_visible(GTK_WIDGET(window))) return;
    auto* place = new Place;
    gtk_window_get_position(window, &place->x, &place->y);
    gtk_window_get_size(window, &place->width, &place->height);
    g_object_set_data_full(G_OBJECT(window), place_key, place, [](gpointer data) { delete static_cast<Place*>(data); });
    gtk_widget_hide(GTK_WIDGET(window));
}

void show_in_place(GtkWindow* window) {
    if (gtk_widget_get_visible(GTK_WIDGET(window))) return;
    if (const Place* place = place_of(GTK_WIDGET(window))) {
        gtk_window_move(window, place->x, place->y);
        gtk_window_resize(window, place->width, place->height);
        g_signal_connect(window, "map-event", G_CALLBACK(move_back_once_mapped), nullptr);
    }
    gtk_widget_show(GTK_WIDGET(window));
}

} // namespace host
