// The engine's floor for a page-to-native round trip: a plain web view whose script message
// handler "echo" answers each message through evaluate_javascript with the message and the
// text of a file read for it, as the command reads its record, and notes when the message
// arrived and when it was answered. The handler "report" takes {count, pageMs} and prints the
// last `count` intervals between arrivals, the time each of these calls took from its arrival
// to its answer, and the page's own total, as
// {"intervals": [ms...], "answering": [ms...], "pageMs": ms}, then ends the program. It
// renders in software, as the widget's view does.
#include <gtk/gtk.h>
#include <stdio.h>
#include <time.h>
#include <webkit2/webkit2.h>

typedef struct {
    double arrived;
    double answered;
} Call;

static GArray* calls;
static const char* record;

static double now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static void on_echo(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer view) {
    (void)manager;
    Call timed = {now_ms(), 0};
    char* message = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    char* text = NULL;
    if (!g_file_get_contents(record, &text, NULL, NULL)) text = g_strdup("null");
    char* call = g_strconcat("window.__echoSettle(", message, ",", text, ")", NULL);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), call, -1, NULL, NULL, NULL, NULL, NULL);
    g_free(call);
    g_free(text);
    g_free(message);
    timed.answered = now_ms();
    g_array_append_val(calls, timed);
}

static double number_property(JSCValue* object, const char* name) {
    JSCValue* property = jsc_value_object_get_property(object, name);
    double number = jsc_value_to_double(property);
    g_object_unref(property);
    return number;
}

static void on_report(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
    (void)manager;
    (void)data;
    JSCValue* report = webkit_javascript_result_get_js_value(result);
    guint count = (guint)number_property(report, "count");
    guint first = calls->len > count ? calls->len - count - 1 : 0;
    printf("{\"intervals\":[");
    for (guint i = first; i + 1 < calls->len; ++i) {
        printf("%s%.6f", i == first ? "" : ",",
               g_array_index(calls, Call, i + 1).arrived - g_array_index(calls, Call, i).arrived);
    }
    printf("],\"answering\":[");
    for (guint i = first; i + 1 < calls->len; ++i) {
        const Call* timed = &g_array_index(calls, Call, i);
        printf("%s%.6f", i == first ? "" : ",", timed->answered - timed->arrived);
    }
    printf("],\"pageMs\":%.3f}\n", number_property(report, "pageMs"));
    fflush(stdout);
    gtk_main_quit();
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 3) return 2;
    record = argv[2];
    calls = g_array_new(FALSE, FALSE, sizeof(Call));
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
    g_signal_connect(manager, "script-message-received::echo", G_CALLBACK(on_echo), view);
    g_signal_connect(manager, "script-message-received::report", G_CALLBACK(on_report), NULL);
    webkit_user_content_manager_register_script_message_handler(manager, "echo");
    webkit_user_content_manager_register_script_message_handler(manager, "report");
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 360, 560);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
