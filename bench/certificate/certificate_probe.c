// Preloaded into the widget: once its page has loaded both records, alternates two timed runs
// in the widget's own web view, each on the monotonic clock of this process:
//   whole  from clicking "리포트 저장" to the certificate file landing in $CERT_PROBE_WATCH
//          (seen by inotify on a thread of its own, so a busy main loop cannot delay it);
//   floor  from asking the page for makeReportPng on the page's own state and record to the
//          answer arriving back here: the drawing alone, with the same trips into the page.
// The first $CERT_PROBE_WARMUP runs of each are dropped. Writes {"whole": [ms], "floor": [ms]}
// to $CERT_PROBE_OUT and ends the process.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#define MAX_RUNS 1000

static const char ready_js[] =
    "await document.fonts.ready;"
    "if (document.getElementById('countdownText').textContent === '--:--:--') return false;"
    "await import(new URL('src/report-canvas.js', document.baseURI).href);"
    "await import(new URL('src/countdown.js', document.baseURI).href);"
    "return true;";

static const char click_js[] = "document.getElementById('saveReport').click();";

static const char settled_js[] = "return !document.getElementById('saveReport').disabled;";

// The page's settings are the defaults in a fresh home, and its record is the one it stored.
static const char floor_js[] =
    "const { makeReportPng } = await import(new URL('src/report-canvas.js', document.baseURI).href);"
    "const { calculateWorkdayState, DEFAULT_SETTINGS } ="
    "  await import(new URL('src/countdown.js', document.baseURI).href);"
    "const stats = JSON.parse(localStorage.getItem('brelloc-tuvvick-daily-stats'));"
    "const dataUrl = await makeReportPng({ state: calculateWorkdayState(new Date(), DEFAULT_SETTINGS), stats });"
    "return dataUrl.length;";

static WebKitWebView* view;
static int warmup = 2;
static int runs = 15;
static int step;  // even steps are whole runs, odd ones floor runs
static double whole[MAX_RUNS];
static double floor_ms[MAX_RUNS];
static atomic_llong awaited_since;  // start of the whole run waiting for its file, or 0
static atomic_llong landed_at;

static long long now_ns(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void give_up(const char* why) {
    fprintf(stderr, "certificate probe: %s\n", why);
    _exit(3);
}

static void finish(void) {
    FILE* out = fopen(getenv("CERT_PROBE_OUT"), "w");
    if (!out) give_up("cannot write the results");
    fprintf(out, "{\"whole\": [");
    for (int i = 0; i < runs; i++) fprintf(out, "%s%.3f", i ? ", " : "", whole[i]);
    fprintf(out, "], \"floor\": [");
    for (int i = 0; i < runs; i++) fprintf(out, "%s%.3f", i ? ", " : "", floor_ms[i]);
    fprintf(out, "]}\n");
    fclose(out);
    _exit(0);
}

static void record(double* into, double ms) {
    int index = step / 2 - warmup;
    if (index >= 0) into[index] = ms;
}

static void call_page(const char* body, GAsyncReadyCallback done) {
    webkit_web_view_call_async_javascript_function(view, body, -1, NULL, NULL, NULL, NULL, done, NULL);
}

static gboolean run_step(gpointer data);

static void next_step(void) {
    step++;
    if (step / 2 >= warmup + runs) finish();
    // A pause between runs lets the notice and the file manager's answer go by.
    g_timeout_add(300, run_step, NULL);
}

static gboolean check_settled(gpointer data);

static void on_settled(GObject* source, GAsyncResult* result, gpointer data) {
    (void)data;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, NULL);
    gboolean settled = value && jsc_value_to_boolean(value);
    if (value) g_object_unref(value);
    if (settled) next_step();
    else g_timeout_add(20, check_settled, NULL);
}

static gboolean check_settled(gpointer data) {
    (void)data;
    call_page(settled_js, on_settled);
    return G_SOURCE_REMOVE;
}

// On the main loop, after the watcher saw the file of the current whole run.
static gboolean on_landed(gpointer data) {
    (void)data;
    record(whole, (atomic_load(&landed_at) - atomic_load(&awaited_since)) / 1e6);
    atomic_store(&awaited_since, 0);
    check_settled(NULL);
    return G_SOURCE_REMOVE;
}

static void on_floor_done(GObject* source, GAsyncResult* result, gpointer data) {
    long long started = *(long long*)data;
    g_free(data);
    GError* error = NULL;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    long long ended = now_ns();
    if (!value) give_up(error ? error->message : "the drawing failed");
    if (jsc_value_to_int32(value) < 1000) give_up("the drawing gave no image");
    g_object_unref(value);
    record(floor_ms, (ended - started) / 1e6);
    next_step();
}

static gboolean run_step(gpointer data) {
    (void)data;
    if (step % 2 == 0) {
        atomic_store(&awaited_since, now_ns());
        webkit_web_view_evaluate_javascript(view, click_js, -1, NULL, NULL, NULL, NULL, NULL);
    } else {
        long long* started = g_new(long long, 1);
        *started = now_ns();
        webkit_web_view_call_async_javascript_function(view, floor_js, -1, NULL, NULL, NULL, NULL, on_floor_done,
                                                       started);
    }
    return G_SOURCE_REMOVE;
}

static gboolean check_ready(gpointer data);

static void on_ready(GObject* source, GAsyncResult* result, gpointer data) {
    (void)data;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, NULL);
    gboolean ready = value && jsc_value_to_boolean(value);
    if (value) g_object_unref(value);
    if (ready) g_timeout_add(500, run_step, NULL);
    else g_timeout_add(200, check_ready, NULL);
}

static gboolean check_ready(gpointer data) {
    (void)data;
    call_page(ready_js, on_ready);
    return G_SOURCE_REMOVE;
}

// Notes the first certificate file that lands while a whole run waits for one. The writer
// may rename a finished file into place or write it in place, so both events count.
static void* watch_folder(void* fd_pointer) {
    int fd = *(int*)fd_pointer;
    char buffer[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) give_up("the folder watch broke");
        long long seen = now_ns();
        for (char* at = buffer; at < buffer + got;) {
            struct inotify_event* event = (struct inotify_event*)at;
            at += sizeof *event + event->len;
            if (event->len == 0 || event->name[0] == '.' || !g_str_has_suffix(event->name, ".png")) continue;
            if (atomic_load(&awaited_since) != 0 && atomic_load(&landed_at) < atomic_load(&awaited_since)) {
                atomic_store(&landed_at, seen);
                g_idle_add(on_landed, NULL);
            }
        }
    }
    return NULL;
}

static void start_watching(void) {
    static int fd;
    fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, getenv("CERT_PROBE_WATCH"), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        give_up("cannot watch the Downloads folder");
    }
    pthread_t thread;
    pthread_create(&thread, NULL, watch_folder, &fd);
    pthread_detach(thread);
}

static void on_load_changed(WebKitWebView* loaded, WebKitLoadEvent event, gpointer data) {
    (void)loaded;
    (void)data;
    if (event == WEBKIT_LOAD_FINISHED) check_ready(NULL);
}

static gboolean time_out(gpointer data) {
    (void)data;
    give_up("the runs did not finish in time");
    return G_SOURCE_REMOVE;
}

void webkit_web_view_load_uri(WebKitWebView* web_view, const gchar* uri) {
    static void (*real)(WebKitWebView*, const gchar*);
    if (!real) real = dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
    if (getenv("CERT_PROBE_RUNS")) runs = atoi(getenv("CERT_PROBE_RUNS"));
    if (getenv("CERT_PROBE_WARMUP")) warmup = atoi(getenv("CERT_PROBE_WARMUP"));
    if (runs < 1 || runs > MAX_RUNS || warmup < 0) give_up("runs out of range");
    view = web_view;
    start_watching();
    g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    g_timeout_add_seconds(60 + (warmup + runs) * 10, time_out, NULL);
    real(web_view, uri);
}
