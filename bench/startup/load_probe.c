// Preloaded into a web-view program: when its first page has finished loading, writes the
// monotonic time in nanoseconds to $LOAD_PROBE_OUT and ends the process.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    (void)data;
    if (event != WEBKIT_LOAD_FINISHED) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE* out = fopen(getenv("LOAD_PROBE_OUT"), "w");
    if (out) {
        fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fclose(out);
    }
    _exit(0);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    static void (*real)(WebKitWebView*, const gchar*);
    if (!real) real = dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    real(view, uri);
}
