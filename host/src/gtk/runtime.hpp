/*
 * Declares Runtime, the GTK side of AppHandle. It holds the loop, windows keyed by label, module
 * handlers keyed by name, the tray area and the bridge. build() must succeed before run_loop().
 * Windows appear only once the loop is running.
 */
#pragma once

#include "host/app.hpp"
#include "host/restart_limit.hpp"
#include "object_ptr.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace host {

class Bridge;
class TrayArea;

// Handles the commands of one host module: false when it does not know the command.
using ModuleHandler = std::function<bool(const std::string& command, CommandRequest&&)>;

// Plain pointers with no reference taken. The entry is erased when its window is closed.
struct WindowEntry {
    GtkWindow* window = nullptr;
    WebKitWebView* webview = nullptr;
};

// The running application: owns the loop, the windows and the tray icons.
class Runtime final : public AppHandle {
  public:
    Runtime(Builder builder, ApplicationContext context);
    ~Runtime() override;

    Status build();
    int run_loop();

    std::optional<WebviewWindow> get_webview_window(std::string_view label) override;
    Status apply(std::string_view window_label, WindowOperation operation) override;
    Status request_exit(int status) override;
    void cleanup_before_exit() override;
    const ApplicationContext& context() const override { return context_; }
    Expected<TrayIcon> add_tray_icon(TrayIconBuilder::Attributes attributes) override;

    const Builder& builder() const { return builder_; }
    const std::map<std::string, ModuleHandler>& modules() const { return modules_; }
    void forget_window(const std::string& label);
    WebKitWebView* webview_of(std::string_view label) const;

  private:
    void on_first_ready();
    void on_load_filter_ready();
    Status create_window(const WindowConfiguration& config);
    void on_web_process_ended(WebKitWebView* webview);

    // Web process endings allowed within one minute before the runtime gives up and exits.
    static constexpr std::size_t web_process_ending_limit = 3;

    Builder builder_;
    ApplicationContext context_;
    std::map<std::string, ModuleHandler> modules_;
    // std::less<> lets lookups use a string_view without building a string.
    std::map<std::string, WindowEntry, std::less<>> windows_;
    std::unique_ptr<TrayArea> tray_;
    std::unique_ptr<Bridge> bridge_;
    ObjectPtr<WebKitWebContext> web_context_;
    GlibPtr<WebKitUserContentFilter, webkit_user_content_filter_unref> load_filter_;
    GlibPtr<GMainLoop, g_main_loop_unref> loop_;
    RestartLimit web_process_endings_{web_process_ending_limit, std::chrono::minutes(1)};
    // The status run_loop returns. It stays 0 unless request_exit set it.
    int exit_status_ = 0;
    // Set by request_exit, so that web process endings while quitting are not reloaded.
    bool exit_requested_ = false;
    // Set once the loop has returned. After that, request_exit fails.
    bool loop_ended_ = false;
};

} // namespace host
