// Preloaded into the widget by the end-to-end tests in place of GVfs, which a desktop loads
// into every GTK program and which this test machine lacks: once GTK has started, it takes the
// process's shared session-bus connection, as GVfs does, and keeps it.
#define _GNU_SOURCE
#include <dlfcn.h>

#include <gio/gio.h>

gboolean gtk_init_check(int* argc, char*** argv) {
    static gboolean (*real)(int*, char***);
    if (!real) real = dlsym(RTLD_NEXT, "gtk_init_check");
    const gboolean ready = real(argc, argv);
    (void)g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
    return ready;
}
