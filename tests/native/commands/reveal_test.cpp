/*
 * Tests reveal_report_in_folder against a private D-Bus session bus, a fake
 * org.freedesktop.FileManager1 service and a shell-script xdg-open that records its arguments in a
 * file. The Reveal fixture starts the bus, which sets DBUS_SESSION_BUS_ADDRESS, puts the fake
 * xdg-open alone on PATH and writes a report file. start_reveal calls the command with a callback
 * that records into a shared Outcome. wait_until drives the default GLib main context until that
 * callback runs or time runs out. Each test chooses whether a file manager owns the name, how it
 * answers and whether xdg-open can be found, then checks the status and which route was taken.
 */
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
#include <memory>
#include <optional>
#include <thread>

namespace brelloc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls done, draining all pending events of the default GLib main context between checks so D-Bus
// replies and child callbacks can run on this thread. Returns false once limit passes without
// done. The 5 ms sleep keeps the loop from spinning.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Empty body on purpose: iterate without blocking until nothing is pending.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A session bus of the test's own; `service_folder` holds the services it may start.
class PrivateBus {
  public:
    // Writes a config that listens on a fresh Unix socket inside folder and allows any name owner
    // and any destination. It then starts dbus-daemon from PATH. The daemon prints its address and
    // a newline once it listens, so reading up to that newline also waits for it to be ready.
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
        // DO_NOT_REAP_CHILD keeps the pid valid for the kill and waitpid in stop.
        if (!g_spawn_async_with_pipes(nullptr, argv, nullptr,
                                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                  G_SPAWN_STDERR_TO_DEV_NULL),
                                      nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error)) {
            throw std::runtime_error(error->message);
        }
        char c;
        // Reads one byte at a time until the newline or end of output. The stored address excludes
        // the newline.
        while (read(out, &c, 1) == 1 && c != '\n') {
            address_.push_back(c);
        }
        close(out);
        // environment_ restores the previous address when the bus is destroyed.
        environment_.set("DBUS_SESSION_BUS_ADDRESS", address_);
    }
    ~PrivateBus() { stop(); }
    // Terminates and reaps the daemon once. Clearing pid_ makes later calls, including the
    // destructor's, do nothing. Tests call it early to make the bus vanish during a call.
    void stop() {
        if (pid_ != 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    const std::string& address() const { return address_; }

  private:
    GPid pid_ = 0;
    std::string address_;
    testing::ScopedEnvironment environment_;
};

// Owns org.freedesktop.FileManager1 on its own connection, records ShowItems calls and
// answers them as `manner` says.
class FakeFileManager {
  public:
    struct ShowItems {
        std::vector<std::string> uris;
        std::string startup_id;
    };
    // Shows replies with success, and Refuses replies with a D-Bus Failed error. NeverAnswers
    // keeps the invocation and never replies, so the caller's own patience decides.
    enum class Manner { Shows, Refuses, NeverAnswers };

    explicit FakeFileManager(const std::string& address, Manner manner = Manner::Shows)
        : manner_(manner) {
        // A connection of its own to the given bus, separate from any connection the code under
        // test opens.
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
        // Static so the table outlives the registration. Only the method-call handler is set, and
        // this object is passed as its user data.
        static const GDBusInterfaceVTable vtable = {
            &FakeFileManager::on_call, nullptr, nullptr, {}};
        registration_ =
            g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
        // Claims the well-known name synchronously. Once the constructor returns, calls to
        // org.freedesktop.FileManager1 on this bus reach this object. The reply is not checked.
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    }
    // Releases held invocations without replying, then unregisters the object and closes the
    // connection. Closing gives up the name for the next fake.
    ~FakeFileManager() {
        for (GDBusMethodInvocation* invocation : unanswered_) {
            g_object_unref(invocation);
        }
        g_dbus_connection_unregister_object(connection_, registration_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }

    // Every ShowItems call in the order it arrived. Tests read it while the object lives.
    std::vector<ShowItems> calls;

  private:
    // Unpacks the URI array, whose strings are borrowed from parameters, and the startup id. It
    // records the call only for ShowItems, then answers according to manner_.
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
        auto* fake = static_cast<FakeFileManager*>(self);
        if (g_str_equal(method, "ShowItems")) {
            fake->calls.push_back(std::move(call));
        }
        switch (fake->manner_) {
        case Manner::Shows:
            g_dbus_method_invocation_return_value(invocation, nullptr);
            break;
        case Manner::Refuses:
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.Failed", "cannot show the items");
            break;
        case Manner::NeverAnswers:
            // The invocation stays referenced until the destructor, so the caller sees no reply.
            fake->unanswered_.push_back(invocation);
            break;
        }
    }

    Manner manner_;
    std::vector<GDBusMethodInvocation*> unanswered_;
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
};

// Counts entries in /proc whose state is Z and whose parent is this process, that is, exited
// children not yet reaped. Parsing starts after the last ')' because the command name in
// parentheses may itself hold spaces or ')'. Entries without a readable stat are skipped.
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

// What a reveal answered, and whether it answered before it returned.
struct Outcome {
    // True when the callback ran before reveal_report_in_folder returned.
    bool answered_at_once = false;
    // Counts callbacks, so tests can insist on exactly one answer.
    int answers = 0;
    std::optional<host::Status> status;
};

// Shared, so that an answer after a failed wait has somewhere to go.
std::shared_ptr<Outcome> start_reveal(const std::string& path,
                                      std::chrono::milliseconds patience = 5s) {
    auto outcome = std::make_shared<Outcome>();
    // The lambda holds its own copy of the shared_ptr, so the Outcome outlives this function and
    // any late answer. patience is passed straight through; tests use 300 ms to shorten the wait
    // for a silent file manager.
    reveal_report_in_folder(
        path,
        [outcome](host::Status status) {
            ++outcome->answers;
            outcome->status.emplace(std::move(status));
        },
        patience);
    // Checked right after the call returns, so any answer counted so far came synchronously.
    outcome->answered_at_once = outcome->answers > 0;
    return outcome;
}

bool answered(const std::shared_ptr<Outcome>& outcome) {
    // Waits 10 s, longer than the default 5 s patience, so a reveal that uses its full patience
    // can still be seen answering.
    return wait_until([&] { return outcome->answers > 0; }, 10s);
}

// Starts a reveal and waits for it, then returns a copy. status stays empty if no answer came in
// time.
Outcome reveal(const std::string& path, std::chrono::milliseconds patience = 5s) {
    auto outcome = start_reveal(path, patience);
    answered(outcome);
    return *outcome;
}

class Reveal : public ::testing::Test {
  protected:
    // root is built before bus, so the socket and config have a folder. The fake xdg-open writes
    // its argument count, then each argument on its own line, into a .tmp file and renames it, so
    // record only ever appears complete. PATH is replaced with bin alone after the daemon has
    // already been started.
    Reveal() : bus(root.path(), root.path() / "services") {
        fs::create_directories(bin);
        fs::create_directories(empty_bin);
        const fs::path fake = bin / "xdg-open";
        std::ofstream(fake) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << record.string()
                            << ".tmp && /bin/mv " << record.string() << ".tmp " << record.string()
                            << "\n";
        // Replaces the permissions with owner read, write and execute so the script can run.
        fs::permissions(fake, fs::perms::owner_all);
        environment.set("PATH", bin.string());
        fs::create_directories(root.path() / "reports");
        testing::write_file(report, "png");
    }

    // Waits for the record file to appear. Returns nullopt if xdg-open was not run within limit.
    std::optional<std::string> xdg_open_record(std::chrono::milliseconds limit = 5s) {
        if (!wait_until([&] { return fs::exists(record); }, limit)) {
            return std::nullopt;
        }
        return testing::read_file(record);
    }

    // Without xdg-open on PATH, a success can only have come from the file manager.
    void without_xdg_open() { environment.set("PATH", empty_bin.string()); }

    // The report's file URI with the spaces in its name percent-encoded, as a file manager should
    // receive it.
    std::string report_uri() const {
        g_autofree gchar* uri = g_filename_to_uri(report.c_str(), nullptr, nullptr);
        return uri;
    }

    // Declared first, so it outlives bus and environment and its folder is removed last.
    testing::TemporaryFolder root;
    PrivateBus bus;
    testing::ScopedEnvironment environment;
    const fs::path bin = root.path() / "bin";
    const fs::path empty_bin = root.path() / "empty-bin";
    const fs::path record = root.path() / "xdg-open-arguments";
    // The spaces in the name test URI encoding and that xdg-open gets the folder as one argument.
    const fs::path report = root.path() / "reports" / "brelloc tuvvick 2025-03-14.png";
};

TEST_F(Reveal, ARunningFileManagerIsAskedToShowTheFile) {
    FakeFileManager file_manager(bus.address());
    without_xdg_open();
    // A file manager is present and xdg-open is not, so success can only come through ShowItems.
    auto outcome = reveal(report.string());
    ASSERT_TRUE(outcome.status) << "no answer";
    ASSERT_TRUE(outcome.status->ok()) << outcome.status->error();
    ASSERT_EQ(file_manager.calls.size(), 1u);
    EXPECT_EQ(file_manager.calls[0].uris, std::vector<std::string>{report_uri()});
    EXPECT_EQ(file_manager.calls[0].startup_id, "");
    EXPECT_NE(report_uri().find("brelloc%20tuvvick"), std::string::npos);
}

// The answer waits for the file manager, and the main loop runs meanwhile.
TEST_F(Reveal, WhatTheFileManagerAnswersDecidesTheFallback) {
    using Manner = FakeFileManager::Manner;
    const std::string folder = (root.path() / "reports").string();
    struct Case {
        const char* name;
        Manner manner;
        bool with_xdg_open;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {"shows", Manner::Shows, false, std::nullopt},
        {"refuses", Manner::Refuses, true, std::nullopt},
        {"refuses, no xdg-open", Manner::Refuses, false, "program not found"},
        {"never answers", Manner::NeverAnswers, true, std::nullopt},
        {"never answers, no xdg-open", Manner::NeverAnswers, false, "program not found"},
    };
    // Each round removes the old record so a stale one cannot pass. It builds a new fake that
    // takes the name and frees it at the end of the iteration.
    for (const Case& c : cases) {
        const std::string name = c.name;
        fs::remove(record);
        environment.set("PATH", (c.with_xdg_open ? bin : empty_bin).string());
        FakeFileManager file_manager(bus.address(), c.manner);
        // The 300 ms patience bounds the wait in the NeverAnswers cases. Even so, the answer must
        // not arrive before reveal returns.
        auto outcome = reveal(report.string(), 300ms);
        EXPECT_FALSE(outcome.answered_at_once) << name;
        ASSERT_EQ(outcome.answers, 1) << name;
        EXPECT_EQ(file_manager.calls.size(), 1u) << name;
        // A refusing or silent file manager makes the code fall back to xdg-open on the containing
        // folder. Without xdg-open the reply is "program not found".
        if (c.failure) {
            ASSERT_FALSE(outcome.status->ok()) << name;
            EXPECT_EQ(outcome.status->error(), *c.failure) << name;
        } else {
            ASSERT_TRUE(outcome.status->ok()) << name << ": " << outcome.status->error();
        }
        if (c.with_xdg_open) {
            // "1" is the argument count the script writes, followed by the one argument, the
            // folder.
            EXPECT_EQ(xdg_open_record(), "1\n" + folder + "\n") << name;
        }
    }
}

TEST_F(Reveal, ABusThatGoesAwayDuringTheCallOpensTheFolderAndTheProgramGoesOn) {
    FakeFileManager file_manager(bus.address(), FakeFileManager::Manner::NeverAnswers);
    auto outcome = start_reveal(report.string());
    // The test waits until the call has reached the fake before stopping the bus, so the bus is
    // lost while the call is pending.
    ASSERT_TRUE(wait_until([&] { return !file_manager.calls.empty(); }));
    bus.stop();
    ASSERT_TRUE(answered(outcome));
    ASSERT_TRUE(outcome->status->ok()) << outcome->status->error();
    EXPECT_EQ(xdg_open_record(), "1\n" + (root.path() / "reports").string() + "\n");
}

// The bus holds the call while it starts the file manager, and hands it over once the name
// is taken.
TEST_F(Reveal, AFileManagerTheBusCanStartIsAskedToo) {
    // The script writes started, then loops while that file exists. Removing it at the end of the
    // test lets the script exit.
    const fs::path started = root.path() / "file-manager-started";
    const fs::path script = root.path() / "file-manager.sh";
    // Stays until the test's folder is gone: a started service that ends fails its start.
    std::ofstream(script) << "#!/bin/sh\necho started > " << started.string() << "\nwhile [ -e "
                          << started.string() << " ]; do /bin/sleep 0.1; done\n";
    fs::permissions(script, fs::perms::owner_all);
    // Writes a service file into the bus's service folder. The ReloadConfig call that follows
    // makes the daemon read it.
    std::ofstream(root.path() / "services" / "org.freedesktop.FileManager1.service")
        << "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=" << script.string() << "\n";
    g_autoptr(GDBusConnection) connection = g_dbus_connection_new_for_address_sync(
        bus.address().c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_autoptr(GVariant) reloaded = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ReloadConfig", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    ASSERT_TRUE(reloaded);
    without_xdg_open();

    auto outcome = start_reveal(report.string());
    // The reveal's call makes the bus start the script. Once the script has run, the test takes
    // the name itself, and the bus delivers the held call to the fake.
    ASSERT_TRUE(wait_until([&] { return fs::exists(started); }));
    FakeFileManager file_manager(bus.address());
    ASSERT_TRUE(answered(outcome));
    ASSERT_TRUE(outcome->status->ok()) << outcome->status->error();
    EXPECT_EQ(file_manager.calls.size(), 1u);
    fs::remove(started);
}

TEST_F(Reveal, WithoutAFileManagerXdgOpenGetsTheFolderAsOneArgument) {
    auto outcome = reveal(report.string());
    ASSERT_TRUE(outcome.status) << "no answer";
    ASSERT_TRUE(outcome.status->ok()) << outcome.status->error();
    EXPECT_EQ(xdg_open_record(), "1\n" + (root.path() / "reports").string() + "\n");
    // The xdg-open child must be reaped: no zombie children may appear within 500 ms.
    EXPECT_FALSE(wait_until([] { return zombie_children() > 0; }, 500ms));
}

TEST_F(Reveal, AFolderIsShownInItsParent) {
    // With a trailing slash the folder itself is the item, so xdg-open gets its parent.
    auto outcome = reveal((root.path() / "reports").string() + "/");
    ASSERT_TRUE(outcome.status) << "no answer";
    ASSERT_TRUE(outcome.status->ok()) << outcome.status->error();
    EXPECT_EQ(xdg_open_record(), "1\n" + root.path().string() + "\n");
}

TEST_F(Reveal, ARelativePathIsTakenAgainstTheCurrentFolder) {
    const fs::path previous = fs::current_path();
    fs::current_path(root.path() / "reports");
    // The relative name is resolved against the current folder at call time. The current folder is
    // restored before any assertion, so a failure cannot leave it changed.
    auto outcome = reveal(report.filename().string());
    fs::current_path(previous);
    ASSERT_TRUE(outcome.status) << "no answer";
    ASSERT_TRUE(outcome.status->ok()) << outcome.status->error();
    EXPECT_EQ(xdg_open_record(), "1\n" + (root.path() / "reports").string() + "\n");
}

TEST_F(Reveal, WithoutAnySessionBusXdgOpenIsStarted) {
    // Points at a socket that does not exist, so no session bus can be reached.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root.path() / "none").string());
    auto outcome = reveal(report.string());
    ASSERT_TRUE(outcome.status) << "no answer";
    ASSERT_TRUE(outcome.status->ok()) << outcome.status->error();
    EXPECT_EQ(xdg_open_record(), "1\n" + (root.path() / "reports").string() + "\n");
}

TEST_F(Reveal, AMissingPathFailsAndStartsNothing) {
    FakeFileManager file_manager(bus.address());
    // A missing file, an empty path and a real path followed by a NUL all fail synchronously with
    // the same text. The two-byte string keeps the NUL.
    for (const std::string& path : {(root.path() / "gone.png").string(), std::string(),
                                    report.string() + std::string("\0x", 2)}) {
        auto outcome = reveal(path);
        ASSERT_TRUE(outcome.answered_at_once) << path;
        ASSERT_FALSE(outcome.status->ok()) << path;
        EXPECT_EQ(outcome.status->error(), "saved report path does not exist");
    }
    // After these failures, neither xdg-open nor the file manager was used.
    EXPECT_FALSE(xdg_open_record(300ms));
    EXPECT_TRUE(file_manager.calls.empty());
}

TEST_F(Reveal, XdgOpenMissingFromPathIsProgramNotFound) {
    // An empty PATH and a PATH naming a missing folder both leave xdg-open unfound. No fake owns
    // the file-manager name here, so the code goes straight to xdg-open.
    for (const char* path : {"", "/nonexistent-folder"}) {
        environment.set("PATH", path);
        auto outcome = reveal(report.string());
        ASSERT_TRUE(outcome.status) << path;
        ASSERT_FALSE(outcome.status->ok()) << path;
        EXPECT_EQ(outcome.status->error(), "program not found");
    }
}

} // namespace
} // namespace brelloc
