#pragma once

#include "host/app.hpp"
#include "host/command.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace brelloc::testing {

// An application with the real identifier whose windows only record what is asked of them.
class FakeApp : public host::AppHandle {
  public:
    FakeApp();

    std::set<std::string> windows{"main"};
    std::optional<std::string> apply_failure;
    std::vector<std::pair<std::string, host::WindowOperation>> operations;

    std::optional<host::WebviewWindow> get_webview_window(std::string_view label) override;
    host::Status apply(std::string_view window_label,
                       host::WindowOperation operation) override;
    host::Status request_exit(int) override { return host::success(); }
    void cleanup_before_exit() override {}
    const host::ApplicationContext& context() const override { return context_; }
    host::Expected<host::TrayIcon> add_tray_icon(host::TrayIconBuilder::Attributes) override {
        return host::Expected<host::TrayIcon>::failure("no notification area here");
    }

  private:
    host::ApplicationContext context_;
};

struct Reply {
    bool handled = false;
    bool answered = false;
    bool ok = false;
    nlohmann::json value;
};

// Dispatches one command as the host would and collects the answer.
Reply call(FakeApp& app, std::string name, host::InvokePayload payload);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Sets (or, with nothing, unsets) environment variables and restores them afterwards.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    void set(const std::string& name, std::optional<std::string> value);

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// HOME and the XDG folders pointed into one temporary folder, with no Downloads folder.
class UserFolders {
  public:
    UserFolders();
    std::filesystem::path home() const { return root_.path() / "home"; }
    std::filesystem::path data_home() const { return root_.path() / "data"; }
    std::filesystem::path config_home() const { return root_.path() / "config"; }
    std::filesystem::path app_data() const { return data_home() / "com.quarnelle.tuvvick"; }
    // Creates the folder and names it XDG_DOWNLOAD_DIR in user-dirs.dirs.
    std::filesystem::path make_downloads(const std::string& under_home = "Downloads") const;

  private:
    TemporaryFolder root_;
    ScopedEnvironment environment_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view contents);
std::vector<std::string> folder_entries(const std::filesystem::path& folder);

} // namespace brelloc::testing
