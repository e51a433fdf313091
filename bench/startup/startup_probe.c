// Preloaded into a web-view program: notes, in monotonic nanoseconds, when its window is first
// mapped (the X server's MapNotify reaches the program), when its first page has loaded, and
// when the page's countdown first shows a value and the view has drawn a frame after it. Once
// it has all three, writes them to $STARTUP_PROBE_OUT as "mapped loaded counted" and ends the
// process.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

// Runs at document start: when the countdown's text first changes from its placeholder, waits
// for the frame that shows it to be rendered, then tells the probe.
static const char watch_countdown[] =
    "(() => {"
    "  const counted = () => {"
    "    const text = document.getElementById('countdownText')?.textContent;"
    "    return text && text !== '--:--:--';"
    "  };"
    "  const observer = new MutationObserver(() => {"
    "    if (!counted()) return;"
    "    observer.disconnect();"
    "    requestAnimationFrame(() => setTimeout(() => window.webkit.messageHandlers.startupProbe.postMessage(0)));"
    "  });"
    "  observer.observe(document, { subtree: true, childList: true, characterData: true });"
    "})();";

static gint64 mapped, loaded, counted;
static GtkWidget* page_view;

static gint64 now_ns(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (gint64)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void finish_when_all_seen(void) {
    if (!mapped || !loaded || !counted) return;
    FILE* out = fopen(getenv("STARTUP_PROBE_OUT"), "w");
    if (out) {
        fprintf(out, "%lld %lld %lld\n", (long long)mapped, (long long)loaded, (long long)counted);
        fclose(out);
    }
    _exit(0);
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    (void)data;
    if (event != WEBKIT_LOAD_FINISHED || loaded) return;
    loaded = now_ns();
    finish_when_all_seen();
}

static gboolean on_map_event(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data) {
    (void)hint;
    (void)count;
    (void)data;
    GtkWidget* widget = g_value_get_object(&values[0]);
    if (mapped || widget != gtk_widget_get_toplevel(page_view)) return TRUE;
    mapped = now_ns();
    finish_when_all_seen();
    return FALSE;
}

static gboolean on_drawn(GtkWidget* view, cairo_t* cr, gpointer data) {
    (void)cr;
    (void)data;
    if (!counted) {
        counted = now_ns();
        g_signal_handlers_disconnect_by_func(view, on_drawn, NULL);
        finish_when_all_seen();
    }
    return FALSE;
}

// The frame with the value has been rendered by the page; it is on screen at the view's next draw.
static void on_counted(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
    (void)manager;
    (void)result;
    (void)data;
    g_signal_connect_after(page_view, "draw", G_CALLBACK(on_drawn), NULL);
    gtk_widget_queue_draw(page_view);
}

static void watch(WebKitWebView* view) {
    page_view = GTK_WIDGET(view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, on_map_event, NULL, NULL);
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* script = webkit_user_script_new(watch_countdown, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    g_signal_connect(manager, "script-message-received::startupProbe", G_CALLBACK(on_counted), NULL);
    webkit_user_content_manager_register_script_message_handler(manager, "startupProbe");
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    static void (*real)(WebKitWebView*, const gchar*);
    if (!real) real = dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
    if (!page_view) watch(view);
    real(view, uri);
}
