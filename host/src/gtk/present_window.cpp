#include "present_window.hpp"

#include <gdk/gdkx.h>

namespace host {

// A focus asked for outside any event of ours (the tray's menu arrives over D-Bus) would carry no
// time, which window managers log as a client's fault; the server's present time is the moment
// of the request.
void present_window(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    guint32 time = GDK_CURRENT_TIME;
    if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) time = gdk_x11_get_server_time(gdk_window);
    gtk_window_present_with_time(window, time);
}

} // namespace host
