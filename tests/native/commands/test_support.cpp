/*
 * Implements the shared test helpers. FakeApp records window operations, and call() sends one
 * command through dispatch_command and captures the responder's answer. RAII helpers manage a
 * temporary folder and environment variables. UserFolders is built from those two, so its folder
 * and variable overrides vanish with it.
 */
#include "test_support.hpp"

#include "commands/dispatch.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace brelloc::testing {

namespace fs = std::filesystem;

FakeApp::FakeApp() {
    // The identifier that commands read through context(). UserFolders::app_data uses the same
    // string.
    context_.configuration.identifier = "com.quarnelle.tuvvick";
}

// Only labels listed in windows have a window. The handle refers back to this app.
std::optional<host::WebviewWindow> FakeApp::get_webview_window(std::string_view label) {
    if (windows.count(std::string(label)) == 0) {
        return std::nullopt;
    }
    return host::WebviewWindow(this, std::string(label));
}

// Every request is recorded, even when apply_failure makes it fail.
host::Status FakeApp::apply(std::string_view window_label, host::WindowOperation operation) {
    operations.emplace_back(std::string(window_label), operation);
    return apply_failure ? host::failure(*apply_failure) : host::success();
}

// The request comes from the "main" window. The responder fills reply through a reference, so the
// returned Reply holds answers given before dispatch_command returns. handled is
// dispatch_command's own result.
Reply call(FakeApp& app, std::string name, host::InvokePayload payload) {
    Reply reply;
    host::CommandRequest request{std::move(name), std::move(payload), "main", &app,
                                 host::Responder([&reply](bool ok, nlohmann::json value) {
                                     reply.answered = true;
                                     reply.ok = ok;
                                     reply.value = std::move(value);
                                 })};
    reply.handled = dispatch_command(std::move(request));
    return reply;
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "commands-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Adds owner permissions back first so folders a test made inaccessible can still be removed.
    // Errors are collected rather than thrown, as this runs in a destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

// Puts each variable back to what it was before its first set, removing those that did not exist.
ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

void ScopedEnvironment::set(const std::string& name, std::optional<std::string> value) {
    // Only the first set of a name saves its original value, so repeated sets still restore the
    // value from before the first.
    if (saved_.count(name) == 0) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

// Points HOME and the data, state and config homes into the one temporary folder.
UserFolders::UserFolders() {
    fs::create_directories(home());
    environment_.set("HOME", home().string());
    environment_.set("XDG_DATA_HOME", data_home().string());
    environment_.set("XDG_STATE_HOME", (root_.path() / "state").string());
    environment_.set("XDG_CONFIG_HOME", config_home().string());
}

fs::path UserFolders::make_downloads(const std::string& under_home) const {
    fs::create_directories(home() / under_home);
    fs::create_directories(config_home());
    // The entry is relative to $HOME. It overwrites any earlier file, so the last call decides the
    // Downloads folder.
    write_file(config_home() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/" + under_home + "\"\n");
    return home() / under_home;
}

std::string read_file(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, std::string_view contents) {
    std::ofstream stream(path, std::ios::binary);
    stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// Sorted so comparisons do not depend on directory order.
std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace brelloc::testing
