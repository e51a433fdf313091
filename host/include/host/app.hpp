#pragma once

#include "host/command.hpp"
#include "host/context.hpp"
#include "host/expected.hpp"
#include "host/texts.hpp"
#include "host/tray.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class AppHandle;

// A top-level window with its one web view, both named by the window's label.
class WebviewWindow {
  public:
    WebviewWindow(AppHandle* app, std::string label) : app_(app), label_(std::move(label)) {}
    const std::string& label() const { return label_; }
    Status show();
    Status hide();
    Status set_focus();
    Status set_always_on_top(bool enabled);

  private:
    AppHandle* app_;
    std::string label_;
};

enum class WindowOperation { Show, Hide, Focus, AlwaysOnTop, NotOnTop };

// The application as its hooks, handlers and commands see it. The running host
// implements it; tests may stand in their own.
class AppHandle {
  public:
    virtual ~AppHandle() = default;
    virtual std::optional<WebviewWindow> get_webview_window(std::string_view label) = 0;
    virtual Status apply(std::string_view window_label, WindowOperation operation) = 0;
    // Queues an exit with this status; fails only once the loop has ended.
    virtual Status request_exit(int status) = 0;
    virtual void cleanup_before_exit() = 0;
    virtual const ApplicationContext& context() const = 0;
    // Puts an icon in the notification area; its handlers live as long as the application.
    virtual Expected<TrayIcon> add_tray_icon(TrayIconBuilder::Attributes attributes) = 0;
};

// A unit of host functionality with its own commands, set up after the core modules.
struct Plugin {
    std::string name;
    std::function<Status(AppHandle&)> init = [](AppHandle&) { return success(); };
    std::function<void(AppHandle&)> on_exit = [](AppHandle&) {};
};

using SetupHook = std::function<Status(AppHandle&)>;

class Builder {
  public:
    static Builder with_defaults() { return Builder(); }

    Builder&& plugin(Plugin plugin) && {
        plugins_.push_back(std::move(plugin));
        return std::move(*this);
    }
    Builder&& invoke_handler(CommandDispatcher dispatcher) && {
        dispatcher_ = std::move(dispatcher);
        return std::move(*this);
    }
    Builder&& setup(SetupHook hook) && {
        setup_ = std::move(hook);
        return std::move(*this);
    }
    Builder&& texts(HostTexts texts) && {
        texts_ = std::move(texts);
        return std::move(*this);
    }

    const std::vector<Plugin>& plugins() const { return plugins_; }
    const CommandDispatcher& dispatcher() const { return dispatcher_; }
    const SetupHook& setup_hook() const { return setup_; }
    const HostTexts& texts() const { return texts_; }

  private:
    Builder() = default;
    std::vector<Plugin> plugins_;
    CommandDispatcher dispatcher_ = [](CommandRequest&&) { return false; };
    SetupHook setup_ = [](AppHandle&) { return success(); };
    HostTexts texts_;
};

// Builds the application and runs its event loop on the calling (main) thread. Ends the
// process itself with the loop's status; returns only a failure to build or start.
Status run(Builder builder, ApplicationContext context);

} // namespace host
