// Preloaded into the widget by the end-to-end tests to act inside its real page at every load.
// PAGE_SCRIPT=FILE  the script in FILE runs in every page of every window once the document
//                   has loaded; what it posts to window.webkit.messageHandlers.pageProbe is
//                   printed as one line on standard output.
// Every message dialog the widget presents is printed as {"dialog": {"text", "secondary"}}.
// Once a web view has decided on a context menu, shown or not, {"contextMenuDecided": true}
// is printed, after the X server has seen every request made to show it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void print_line(const char* text) {
    fputs(text, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static void on_probe_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
    (void)manager;
    (void)data;
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    print_line(text);
    g_free(text);
}

static gboolean report_menu_decided(gpointer data) {
    (void)data;
    gdk_display_sync(gdk_display_get_default());
    print_line("{\"contextMenuDecided\": true}");
    return G_SOURCE_REMOVE;
}

// The web view shows its menu, if at all, within the emission; the idle after it comes later.
static gboolean on_context_menu(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data) {
    (void)hint;
    (void)count;
    (void)values;
    (void)data;
    g_idle_add(report_menu_decided, NULL);
    return TRUE;
}

WebKitUserContentManager* webkit_user_content_manager_new(void) {
    static WebKitUserContentManager* (*real)(void);
    if (!real) real = dlsym(RTLD_NEXT, "webkit_user_content_manager_new");
    WebKitUserContentManager* manager = real();
    static gboolean hooked;
    if (!hooked) {
        hooked = TRUE;
        g_type_class_ref(WEBKIT_TYPE_WEB_VIEW); // its signals exist once its class does
        g_signal_add_emission_hook(g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW), 0, on_context_menu, NULL, NULL);
    }
    const char* file = getenv("PAGE_SCRIPT");
    gchar* source = NULL;
    if (file && g_file_get_contents(file, &source, NULL, NULL)) {
        WebKitUserScript* script =
            webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
                                   NULL, NULL);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
        g_free(source);
        g_signal_connect(manager, "script-message-received::pageProbe", G_CALLBACK(on_probe_message), NULL);
        webkit_user_content_manager_register_script_message_handler(manager, "pageProbe");
    }
    return manager;
}

// Appends TEXT to LINE as a JSON string.
static void append_json_string(GString* line, const char* text) {
    g_string_append_c(line, '"');
    for (const char* at = text ? text : ""; *at; ++at) {
        unsigned char c = (unsigned char)*at;
        if (c == '"' || c == '\\') {
            g_string_append_printf(line, "\\%c", c);
        } else if (c < 0x20) {
            g_string_append_printf(line, "\\u%04x", c);
        } else {
            g_string_append_c(line, (char)c);
        }
    }
    g_string_append_c(line, '"');
}

void gtk_window_present(GtkWindow* window) {
    static void (*real)(GtkWindow*);
    if (!real) real = dlsym(RTLD_NEXT, "gtk_window_present");
    if (GTK_IS_MESSAGE_DIALOG(window)) {
        gchar* text = NULL;
        gchar* secondary = NULL;
        g_object_get(window, "text", &text, "secondary-text", &secondary, NULL);
        GString* line = g_string_new("{\"dialog\": {\"text\": ");
        append_json_string(line, text);
        g_string_append(line, ", \"secondary\": ");
        append_json_string(line, secondary);
        g_string_append(line, "}}");
        print_line(line->str);
        g_string_free(line, TRUE);
        g_free(text);
        g_free(secondary);
    }
    real(window);
}
