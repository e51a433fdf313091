// Preloaded into the widget: lets a test run script in the widget's own page. It listens on
// the Unix socket $PAGE_PROBE_SOCKET; each line a client sends is a JSON string holding the
// body of an async function, which runs in the page, and the answer comes back as one line
// of JSON: {"value": what the body returned} or {"error": text}.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

// The request arrives as a JSON string literal, so it needs no escaping of its own.
static const char run_request[] =
    "const AsyncFunction = (async () => {}).constructor;"
    "try { return JSON.stringify({ value: await new AsyncFunction(JSON.parse(request))() ?? null }); }"
    "catch (error) { return JSON.stringify({ error: String(error) }); }";

static WebKitWebView* page_view;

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
    gchar* line;
    if (value) {
        gchar* text = jsc_value_to_string(value);
        line = g_strconcat(text, "\n", NULL);
        g_free(text);
        g_object_unref(value);
    } else {
        gchar* quoted = g_strescape(error->message, NULL);
        line = g_strdup_printf("{\"error\": \"%s\"}\n", quoted);
        g_free(quoted);
        g_error_free(error);
    }
    g_output_stream_write_all(client->output, line, strlen(line), NULL, NULL, NULL);
    g_free(line);
    read_next(client);
}

static void close_client(Client* client) {
    g_object_unref(client->input);
    g_object_unref(client->connection);
    g_free(client);
}

static void on_line(GObject* source, GAsyncResult* result, gpointer data) {
    Client* client = data;
    gchar* line = g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source), result, NULL, NULL);
    if (!line) {
        close_client(client);
        return;
    }
    GVariantDict arguments;
    g_variant_dict_init(&arguments, NULL);
    g_variant_dict_insert(&arguments, "request", "s", line);
    webkit_web_view_call_async_javascript_function(page_view, run_request, -1, g_variant_dict_end(&arguments), NULL, NULL,
                                                   NULL, on_answer, client);
    g_free(line);
}

static void read_next(Client* client) {
    g_data_input_stream_read_line_async(client->input, G_PRIORITY_DEFAULT, NULL, on_line, client);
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

static void listen_for_tests(void) {
    const char* path = getenv("PAGE_PROBE_SOCKET");
    if (!path) {
        fprintf(stderr, "page probe: PAGE_PROBE_SOCKET is not set\n");
        _exit(3);
    }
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

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    static void (*real)(WebKitWebView*, const gchar*);
    if (!real) real = dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
    if (!page_view) {
        page_view = view;
        listen_for_tests();
    }
    real(view, uri);
}
