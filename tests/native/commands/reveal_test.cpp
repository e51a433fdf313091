#include "commands/commands.hpp"

#include "test_support.hpp"

#include <gio/gio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

namespace brelloc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A session bus of the test's own; `service_folder` holds the services it may start.
class PrivateBus {
  public:
    PrivateBus(const fs::path& folder, const fs::path& service_folder) {
        fs::create_directories(service_folder);
        const fs::path config = folder / "bus.conf";
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << folder.string() << "</listen><servicedir>" << service_folder.string()
            << "</servicedir><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        std::string config_argument = "--config-file=" + config.string();
        gchar* argv[] = {const_cast<gchar*>("dbus-daemon"), config_argument.data(),
                         const_cast<gchar*>("--nofork"), const_cast<gchar*>("--print-address"),
                         nullptr};
        int out = -1;
        g_autoptr(GError) error = nullptr;
        if (!g_spawn_async_with_pipes(nullptr, argv, nullptr,
                                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                  G_SPAWN_STDERR_TO_DEV_NULL),
                                      nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error)) {
            throw std::runtime_error(error->message);
        }
        char c;
        while (read(out, &c, 1) == 1 && c != '\n') {
            address_.push_back(c);
        }
        close(out);
        environment_.set("DBUS_SESSION_BUS_ADDRESS", address_);
    }
    ~PrivateBus() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& address() const { return address_; }

  private:
    GPid pid_ = 0;
    std::string address_;
    testing::ScopedEnvironment environment_;
};

// Owns org.freedesktop.FileManager1 on its own connection and records ShowItems calls.
class FakeFileManager {
  public:
    struct ShowItems {
        std::vector<std::string> uris;
        std::string startup_id;
    };

    explicit FakeFileManager(const std::string& address) {
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
            "<arg type='as' name='uris' direction='in'/>"
            "<arg type='s' name='startupId' direction='in'/></method></interface></node>",
            nullptr);
        static const GDBusInterfaceVTable vtable = {
            &FakeFileManager::on_call, nullptr, nullptr, {}};
        registration_ =
            g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    }
    ~FakeFileManager() {
        g_dbus_connection_unregister_object(connection_, registration_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }

    std::vector<ShowItems> calls;

  private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer self) {
        ShowItems call;
        g_autofree const gchar** uris = nullptr;
        const gchar* startup_id = nullptr;
        g_variant_get(parameters, "(^a&s&s)", &uris, &startup_id);
        for (auto** uri = uris; *uri; ++uri) {
            call.uris.emplace_back(*uri);
        }
        call.startup_id = startup_id;
        if (g_str_equal(method, "ShowItems")) {
            static_cast<FakeFileManager*>(self)->calls.push_back(std::move(call));
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
};

int zombie_children() {
    int zombies = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        auto after_name = line.rfind(')');
        if (after_name == std::string::npos) {
            continue;
        }
        char state = 0;
        int parent = 0;
        std::sscanf(line.c_str() + after_name + 1, " %c %d", &state, &parent);
        zombies += state == 'Z' && parent == getpid();
    }
    return zombies;
}

class Reveal : public ::testing::Test {
  protected:
    Reveal() : bus(root.path(), root.path() / "services") {
        fs::create_directories(bin);
        const fs::path fake = bin / "xdg-open";
        std::ofstream(fake) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << record.string()
                            << ".tmp && /bin/mv " << record.string() << ".tmp " << record.string()
                            << "\n";
        fs::permissions(fake, fs::perms::owner_all);
        environment.set("PATH", bin.string());
        fs::create_directories(root.path() / "reports");
        testing::write_file(report, "png");
    }

    std::optional<std::string> xdg_open_record(std::chrono::milliseconds limit = 5s) {
        if (!wait_until([&] { return fs::exists(record); }, limit)) {
            return std::nullopt;
        }
        return testing::read_file(record);
    }

    testing::TemporaryFolder root;
    PrivateBus bus;
    testing::ScopedEnvironment environment;
    const fs::path bin = root.path() / "bin";
    const fs::path record = root.path() / "xdg-open-arguments";
    const fs::path report = root.path() / "reports" / "brelloc tuvvick 2025-03-14.png";
};

TEST_F(Reveal, ARunningFileManagerIsAskedToShowTheFile) {
    FakeFileManager file_manager(bus.address());
    auto status = reveal_report_in_folder(report.string());
    ASSERT_TRUE(status.ok()) << status.error();
    ASSERT_TRUE(wait_until([&] { return !file_manager.calls.empty(); }));
    ASSERT_EQ(file_manager.calls.size(), 1u);
    g_autofree gchar* uri = g_filename_to_uri(report.c_str(), nullptr, nullptr);
    EXPECT_EQ(file_manager.calls[0].uris, std::vector<std::string>{uri});
    EXPECT_EQ(file_manager.calls[0].startup_id, "");
    EXPECT_NE(std::string(uri).find("brelloc%20tuvvick"), std::string::npos);
    EXPECT_FALSE(xdg_open_record(300ms));
}

TEST_F(Reveal, AFileManagerTheBusCanStartIsAskedToo) {
    const fs::path started = root.path() / "file-manager-started";
    const fs::path script = root.path() / "file-manager.sh";
    std::ofstream(script) << "#!/bin/sh\necho started > " << started.string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(root.path() / "services" / "org.freedesktop.FileManager1.service")
        << "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=" << script.string() << "\n";
    g_autoptr(GDBusConnection) connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "ReloadConfig", nullptr, nullptr,
                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);

    auto status = reveal_report_in_folder(report.string());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_TRUE(wait_until([&] { return fs::exists(started); }));
    EXPECT_FALSE(xdg_open_record(300ms));
}

TEST_F(Reveal, WithoutAFileManagerXdgOpenGetsTheFolderAsOneArgument) {
    auto status = reveal_report_in_folder(report.string());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(xdg_open_record(), "1\n" + (root.path() / "reports").string() + "\n");
    EXPECT_FALSE(wait_until([] { return zombie_children() > 0; }, 500ms));
}

TEST_F(Reveal, AFolderIsShownInItsParent) {
    auto status = reveal_report_in_folder((root.path() / "reports").string() + "/");
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(xdg_open_record(), "1\n" + root.path().string() + "\n");
}

TEST_F(Reveal, ARelativePathIsTakenAgainstTheCurrentFolder) {
    const fs::path previous = fs::current_path();
    fs::current_path(root.path() / "reports");
    auto status = reveal_report_in_folder(report.filename().string());
    fs::current_path(previous);
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(xdg_open_record(), "1\n" + (root.path() / "reports").string() + "\n");
}

TEST_F(Reveal, WithoutAnySessionBusXdgOpenIsStarted) {
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root.path() / "none").string());
    ASSERT_TRUE(reveal_report_in_folder(report.string()).ok());
    EXPECT_EQ(xdg_open_record(), "1\n" + (root.path() / "reports").string() + "\n");
}

TEST_F(Reveal, AMissingPathFailsAndStartsNothing) {
    FakeFileManager file_manager(bus.address());
    for (const std::string& path : {(root.path() / "gone.png").string(), std::string(),
                                    report.string() + std::string("\0x", 2)}) {
        auto status = reveal_report_in_folder(path);
        ASSERT_FALSE(status.ok()) << path;
        EXPECT_EQ(status.error(), "saved report path does not exist");
    }
    EXPECT_FALSE(xdg_open_record(300ms));
    EXPECT_TRUE(file_manager.calls.empty());
}

TEST_F(Reveal, XdgOpenMissingFromPathIsProgramNotFound) {
    for (const char* path : {"", "/nonexistent-folder"}) {
        environment.set("PATH", path);
        auto status = reveal_report_in_folder(report.string());
        ASSERT_FALSE(status.ok()) << path;
        EXPECT_EQ(status.error(), "program not found");
    }
}

} // namespace
} // namespace brelloc
