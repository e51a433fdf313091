// Preloaded into the widget by the end-to-end tests, to look into and act in its real page.
// Every line it prints on standard output is one JSON value.
// PAGE_PROBE_SOCKET=PATH  listens on the Unix socket PATH; each line a client sends is a JSON
//                   string holding the body of an async function, which runs in the page,
//                   and the answer comes back as one line: {"value": what the body
//                   returned} or {"error": text}.
// PAGE_SCRIPT=FILE  the script in FILE runs in every page of every window once the document
//                   has loaded; what it posts to window.webkit.messageHandlers.pageProbe is
//                   printed as a line.
// Every message dialog the widget presents is printed as {"dialog": {"text", "secondary"}}.
// Once a web view has decided on a context menu, shown or not, {"contextMenuDecided": true}
// is printed, after the X server has seen every request made to show it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void print_line(const char* text) {
    fputs(text, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// Appends TEXT, UTF-8, to LINE as a JSON string.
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

// --- Scripts sent over the socket -----------------------------------------------------------

// The request arrives as a JSON string literal, so it needs no escaping of its own.
static const char run_request[] =
    "const AsyncFunction = (async () => {}).constructor;"
    "try { return JSON.stringify({ value: await new AsyncFunction(JSON.parse(request))() ?? null }); }"
    "catch (error) { return JSON.stringify({ error: String(error) }); }";

static WebKitWebView* probed_view;

typedef struct {
    GDataInputStream* input;
    GOutputStream* output;
    GSocketConnection* connection;
} Client;

static void read_next(Client* client);

static void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
    Client* client = data;
    GError* error = NULL;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    GString* line = g_string_new(NULL);
    if (value) {
        gchar* text = jsc_value_to_string(value);
        g_string_append(line, text);
        g_free(text);
        g_object_unref(value);
    } else {
        g_string_append(line, "{\"error\": ");
        append_json_string(line, error->message);
        g_string_append_c(line, '}');
        g_error_free(error);
    }
    g_string_append_c(line, '\n');
    g_output_stream_write_all(client->output, line->str, line->len, NULL, NULL, NULL);
    g_string_free(line, TRUE);
    read_next(client);
}

static void close_client(Client* client) {
    g_object_unref(client->input);
    g_object_unref(client->connection);
    g_free(client);
}

static void on_request(GObject* source, GAsyncResult* result, gpointer data) {
    Client* client = data;
    gchar* line = g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source), result, NULL, NULL);
    if (!line) {
        close_client(client);
        return;
    }
    GVariantDict arguments;
    g_variant_dict_init(&arguments, NULL);
    g_variant_dict_insert(&arguments, "request", "s", line);
    webkit_web_view_call_async_javascript_function(probed_view, run_request, -1, g_variant_dict_end(&arguments), NULL,
                                                   NULL, NULL, on_answer, client);
    g_free(line);
}

static void read_next(Client* client) {
    g_data_input_stream_read_line_async(client->input, G_PRIORITY_DEFAULT, NULL, on_request, client);
}

static gboolean on_incoming(GSocketService* service, GSocketConnection* connection, GObject* source, gpointer data) {
    (void)service;
    (void)source;
    (void)data;
    Client* client = g_new0(Client, 1);
    client->connection = g_object_ref(connection);
    client->input = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
    client->output = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    read_next(client);
    return TRUE;
}

static void listen_for_requests(const char* path) {
    GSocketService* service = g_socket_service_new();
    GSocketAddress* address = g_unix_socket_address_new(path);
    GError* error = NULL;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_DEFAULT, NULL, NULL, &error)) {
        fprintf(stderr, "page probe: cannot listen on %s: %s\n", path, error->message);
        _exit(3);
    }
    g_object_unref(address);
    g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), NULL);
    g_socket_service_start(service);
}

// The first page the widget loads is the one the socket's scripts run in.
void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    static void (*real)(WebKitWebView*, const gchar*);
    if (!real) real = dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
    const char* socket = getenv("PAGE_PROBE_SOCKET");
    if (!probed_view && socket) {
        probed_view = view;
        listen_for_requests(socket);
    }
    real(view, uri);
}

// --- The script run at every load, and the context menu -------------------------------------

static void on_page_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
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
        g_signal_connect(manager, "script-message-received::pageProbe", G_CALLBACK(on_page_message), NULL);
        webkit_user_content_manager_register_script_message_handler(manager, "pageProbe");
    }
    return manager;
}

// --- Message dialogs --------------------------------------------------------------------------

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
