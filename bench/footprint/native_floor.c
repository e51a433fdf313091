// The native floor of a countdown widget: a GTK window whose one label counts down to 18:00
// once a second. SIGUSR1 hides the window.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

// Seconds left until 18:00 local time. After 18:00 the result is negative and a day is added: at
// 19:30:00, 64800 − 70200 = −5400 becomes 81000, shown as "22:30:00".
static gboolean tick(gpointer label) {
    GDateTime* now = g_date_time_new_now_local();
    int seconds = 18 * 3600 - (g_date_time_get_hour(now) * 3600 + g_date_time_get_minute(now) * 60 +
                               g_date_time_get_second(now));
    g_date_time_unref(now);
    if (seconds < 0) seconds += 24 * 3600;
    char text[16];
    g_snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    gtk_label_set_text(GTK_LABEL(label), text);
    return G_SOURCE_CONTINUE;
}

// Keeps the signal source installed, so each SIGUSR1 hides the window again; the window stays
// alive.
static gboolean hide(gpointer window) {
    gtk_widget_hide(GTK_WIDGET(window));
    return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 360, 560);
    GtkWidget* label = gtk_label_new("");
    gtk_container_add(GTK_CONTAINER(window), label);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_unix_signal_add(SIGUSR1, hide, window);
    // The first tick runs at once, so the label is filled before the one-second timer fires for
    // the first time.
    tick(label);
    g_timeout_add_seconds(1, tick, label);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
