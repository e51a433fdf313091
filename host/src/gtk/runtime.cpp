/*
 * Runs the GTK application. run() makes a Runtime that lives until the process ends. build()
 * checks the thread, starts GTK on X11, registers the module handlers, the configured tray icon
 * and the plugins, then queues on_first_ready for the loop's first idle moment. There the web
 * context is made and the load filter compiled. Only once the filter exists are the configured
 * windows created and the setup hook run, and a failure from then on ends the process with status
 * 101. run_loop() runs until request_exit quits the loop, which closing the last window or
 * repeated web process deaths also do, then lets plugins react and hides what is shown.
 */
#include "runtime.hpp"

#include "bridge.hpp"
#include "download_failure_dialog.hpp"
#include "host/judge.hpp"
#include "host/navigation.hpp"
#include "load_filter.hpp"
#include "object_ptr.hpp"
#include "page_guard.hpp"
#include "pixbuf.hpp"
#include "run_key.hpp"
#include "tray_area.hpp"
#include "web_context.hpp"
#include "window_place.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// On Linux the main thread's thread id equals the process id, and every other thread's id differs
// from it.
bool on_main_thread() { return syscall(SYS_gettid) == getpid(); }

// The host's internal channel module: no channel is ever opened, so there is never data.
bool channel_module(const std::string& command, CommandRequest&& request) {
    // Only "fetch" is claimed. Any other command returns false, so the caller treats it as
    // unknown.
    if (command != "fetch") return false;
    request.responder.reject("channel data not found");
    return true;
}

// Used from loop callbacks, where no Status can reach run()'s caller. _Exit ends the process with
// 101 without running atexit handlers or destructors.
[[noreturn]] void fail_setup(const std::string& description) {
    std::fprintf(stderr, "thread 'main' failed:\nFailed to setup app: %s\n", description.c_str());
    std::fflush(stderr);
    std::_Exit(101);
}

// Data for one window's delete-event handler, allocated per window and deleted by the connection's
// destroy notifier.
struct CloseContext {
    Runtime* runtime;
    std::string label;
};

} // namespace

Runtime::Runtime(Builder builder, ApplicationContext context)
    : builder_(std::move(builder)), context_(std::move(context)) {}

Runtime::~Runtime() = default;

Status Runtime::build() {
    if (!on_main_thread()) {
        return failure("the event loop must be created on the main thread");
    }
    // Wayland lets no client keep its window above the others; XWayland does.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        return failure("failed to initialize GTK: cannot open the X11 display");
    }
    loop_.reset(g_main_loop_new(nullptr, FALSE));

    // Each built-in module gets a handler that claims no command, so its name is known but none of
    // its commands is handled here.
    for (std::string name : {"app", "event", "image", "menu", "path", "resources", "tray", "webview", "window"}) {
        modules_.emplace(name, [](const std::string&, CommandRequest&&) { return false; });
    }
    // std::map::emplace keeps an entry already present under the same key, so a name matching a
    // built-in above keeps that stub.
    modules_.emplace(std::string(split_module_command(channel_fetch_command).module), channel_module);

    tray_ = std::make_unique<TrayArea>(*this);
    // The id defaults to "main". The image pointer refers into context_, which lives as long as
    // the runtime.
    if (const auto& tray = context_.configuration.app.tray_icon) {
        TrayIconBuilder::Attributes attributes;
        attributes.id = tray->id.value_or("main");
        attributes.tooltip = tray->tooltip;
        attributes.menu_on_left_click = tray->menu_on_left_click;
        attributes.image = &context_.tray_image;
        auto made = tray_->add(std::move(attributes));
        if (!made) return failure(made.error());
    }

    for (auto& plugin : builder_.plugins()) {
        auto status = plugin.init(*this);
        if (!status) return failure("failed to initialize plugin `" + plugin.name + "`: " + status.error());
        // A plugin's name is registered only after its init succeeds. The first failing init stops
        // the build, and later plugins are not initialized.
        modules_.emplace(plugin.name, [](const std::string&, CommandRequest&&) { return false; });
    }

    auto key = make_run_key();
    if (!key) return failure(key.error());
    bridge_ = std::make_unique<Bridge>(*this, std::move(key.value()));
    // The callback runs once (G_SOURCE_REMOVE), and only after run_loop has started the loop, so
    // windows are always made inside the running loop.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE,
                    [](gpointer self) {
                        static_cast<Runtime*>(self)->on_first_ready();
                        return G_SOURCE_REMOVE;
                    },
                    this, nullptr);
    return success();
}

// The windows are made only once the load filter is ready, so that no page ever runs
// without it.
void Runtime::on_first_ready() {
    web_context_ = create_web_context(context_);
    // The callback gets either a filter or null with an error. load_filter_ takes a reference of
    // its own so the filter stays usable after the callback.
    compile_load_filter(context_, [this](WebKitUserContentFilter* filter, const std::string& error) {
        if (filter == nullptr) fail_setup("failed to compile the load filter: " + error);
        load_filter_.reset(webkit_user_content_filter_ref(filter));
        on_load_filter_ready();
    });
}

void Runtime::on_load_filter_ready() {
    // Windows with create unset are skipped. The first window that fails ends the process, so
    // later windows are not made and the setup hook does not run.
    for (const auto& window : context_.configuration.app.windows) {
        if (!window.create) continue;
        auto status = create_window(window);
        if (!status) fail_setup(status.error());
    }
    // The hook runs after every startup window exists, so it can reach them through
    // get_webview_window.
    auto status = builder_.setup_hook()(*this);
    if (!status) fail_setup("error encountered during setup hook: " + status.error());
}

Status Runtime::create_window(const WindowConfiguration& config) {
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (window == nullptr) return failure("failed to create window " + config.label);
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_keep_above(window, config.always_on_top);
    // `focus` asks only whether the window takes the focus when it first appears; it always
    // accepts the focus afterwards.
    gtk_window_set_focus_on_map(window, config.focus);
    if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // The pixbuf reads window_image's pixels in place, and context_ outlives every window.
    // ObjectPtr drops this reference when create_window returns.
    ObjectPtr<GdkPixbuf> icon(pixbuf_of(context_.window_image));
    gtk_window_set_icon(window, icon.get());

    // Each window gets its own content manager, attached to the bridge under the window's label.
    // The shared filter is added before the web view exists, so even the first load passes through
    // it.
    ObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
    bridge_->attach(manager.get(), config.label);
    webkit_user_content_manager_add_filter(manager.get(), load_filter_.get());
    auto* webview = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                                 "user-content-manager", manager.get(), nullptr));
    keep_to_app_pages(webview);
    // this stays valid for the callback because run() never deletes the runtime.
    g_signal_connect(webview, "web-process-terminated", G_CALLBACK(+[](WebKitWebView* view,
                                                                       WebKitWebProcessTerminationReason,
                                                                       gpointer self) {
                         static_cast<Runtime*>(self)->on_web_process_ended(view);
                     }),
                     this);
    // Software rendering: the GL compositing path costs a small page about 100 MiB and a
    // steady share of a core for the same pixels.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(webview),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    const int width = static_cast<int>(config.width);
    const int height = static_cast<int>(config.height);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webview));
    if (config.drag_drop_enabled) take_drops(window, webview);

    // A fixed window is told so through equal minimum and maximum sizes, which is what the
    // window manager reads; the web view then fills exactly the configured inner size.
    gtk_window_set_default_size(window, width, height);
    GdkGeometry hints{};
    // Resizable with no minimum gives min 1x1 and only GDK_HINT_MIN_SIZE, so max is ignored. A
    // fixed 800x600 window gets min = max = 800x600 with both hints.
    hints.min_width = config.resizable ? static_cast<int>(config.min_width.value_or(1)) : width;
    hints.min_height = config.resizable ? static_cast<int>(config.min_height.value_or(1)) : height;
    hints.max_width = width;
    hints.max_height = height;
    gtk_window_set_geometry_hints(window, nullptr, &hints,
                                  config.resizable ? GDK_HINT_MIN_SIZE
                                                   : GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_set_resizable(window, config.resizable);

    windows_.emplace(config.label, WindowEntry{window, webview});
    // The entry is removed before the widget is destroyed. Returning TRUE stops the default delete
    // handling.
    g_signal_connect_data(window, "delete-event",
                          G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer data) {
                              auto* close = static_cast<CloseContext*>(data);
                              close->runtime->forget_window(close->label);
                              gtk_widget_destroy(widget);
                              return TRUE;
                          }),
                          new CloseContext{this, config.label},
                          [](gpointer data, GClosure*) { delete static_cast<CloseContext*>(data); },
                          GConnectFlags(0));

    // For example, config.url "index.html" loads app_origin followed by "/index.html".
    // keep_to_app_pages is already connected, so this load goes through decide_policy.
    std::string url = std::string(app_origin) + "/" + config.url;
    webkit_web_view_load_uri(webview, url.c_str());
    // A window that is not visible still loads its page.
    if (config.visible) gtk_widget_show_all(GTK_WIDGET(window));
    return success();
}

// A page whose web process has gone is only a still picture: it is loaded again, unless the
// process keeps dying, which no reload will mend.
void Runtime::on_web_process_ended(WebKitWebView* webview) {
    // Endings during exit, or after the loop has ended, are neither counted nor reloaded.
    if (loop_ended_ || exit_requested_) return;
    // Each ending is recorded with its time against a limit of web_process_ending_limit per
    // minute. Once it is exceeded, the app exits with status 101 instead of reloading.
    if (web_process_endings_.exceeded_after_ending(RestartLimit::Clock::now())) {
        std::fprintf(stderr, "the web process ended %zu times within a minute; giving up\n", web_process_ending_limit);
        std::fflush(stderr);
        (void)request_exit(101); // cannot fail: the loop has not ended (checked above)
        return;
    }
    webkit_web_view_reload(webview);
}

// Only closing removes an entry; a hidden window stays in windows_ and does not count toward the
// exit.
void Runtime::forget_window(const std::string& label) {
    windows_.erase(label);
    // A window closes inside the running loop, so the request cannot fail.
    if (windows_.empty()) (void)request_exit(0);
}

// Returns null for an unknown label. The transparent comparator lets the string_view be looked up
// without building a string.
WebKitWebView* Runtime::webview_of(std::string_view label) const {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.webview;
}

std::optional<WebviewWindow> Runtime::get_webview_window(std::string_view label) {
    if (!windows_.contains(label)) return std::nullopt;
    // The handle carries the runtime and the label, not the window, so each later use looks the
    // label up again.
    return WebviewWindow(this, std::string(label));
}

Status Runtime::apply(std::string_view label, WindowOperation operation) {
    auto found = windows_.find(label);
    if (found == windows_.end()) return failure("window not found");
    GtkWindow* window = found->second.window;
    switch (operation) {
    case WindowOperation::Show:
        show_in_place(window);
        break;
    case WindowOperation::Hide:
        hide_keeping_place(window);
        break;
    case WindowOperation::Focus:
        gtk_window_present(window);
        break;
    case WindowOperation::AlwaysOnTop:
    case WindowOperation::NotOnTop:
        gtk_window_set_keep_above(window, operation == WindowOperation::AlwaysOnTop);
        break;
    }
    return success();
}

Expected<TrayIcon> Runtime::add_tray_icon(TrayIconBuilder::Attributes attributes) { return tray_->add(std::move(attributes)); }

// Fails before build() made the loop and after run_loop's loop has returned. A later request
// before the loop stops overwrites the status.
Status Runtime::request_exit(int status) {
    if (loop_ended_ || loop_ == nullptr) return failure("the event loop has ended");
    exit_status_ = status;
    exit_requested_ = true;
    g_main_loop_quit(loop_.get());
    return success();
}

// Windows are hidden, not destroyed, and the tray icons are removed.
void Runtime::cleanup_before_exit() {
    tray_->remove_all();
    for (const auto& [label, entry] : windows_) gtk_widget_hide(GTK_WIDGET(entry.window));
}

int Runtime::run_loop() {
    g_main_loop_run(loop_.get());
    // Set first, so that request_exit from a plugin's on_exit fails and web process endings are
    // ignored from here on.
    loop_ended_ = true;
    for (auto& plugin : builder_.plugins()) plugin.on_exit(*this);
    cleanup_before_exit();
    return exit_status_;
}

Status run(Builder builder, ApplicationContext context) {
    set_download_failure_texts(builder.texts());
    // The runtime lives until the process ends; windows and callbacks point into it.
    auto* runtime = new Runtime(std::move(builder), std::move(context));
    auto built = runtime->build();
    if (!built) return built;
    // Returns only when build fails. Otherwise the process exits with the loop's status.
    std::exit(runtime->run_loop());
}

} // namespace host
