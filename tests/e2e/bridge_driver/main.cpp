// Runs the host as the program does, with the application's dispatcher and setup hook, over
// a fixture page instead of the widget's own. Besides the application's commands the page
// may call a few of the driver's:
//   test_report      prints its arguments with the marker count as one JSON line and ends
//                    the process with 0;
//   test_checkpoint  prints {"checkpoint": name} once the X server has taken every request
//                    made before it, and answers only when a line arrives on standard
//                    input, so the runner can look at the window meanwhile;
//   test_marker      counts its arrivals; a request that must be dropped carries it;
//   test_echo        answers what the bridge delivered: {"json": value} or {"bytes": [...]};
//   test_foreign_origin  answers $BRIDGE_FOREIGN_ORIGIN, a server of another origin;
//   test_peak_memory     answers {"peakKiB", "residentKiB"}: this process's peak resident
//                        memory since the previous call, and what it holds now; then starts
//                        the next peak from now.
// With BRIDGE_WINDOW_FOCUS=0 the window is configured not to be focused when it is created.
#include "commands/dispatch.hpp"
#include "context/application_context.hpp"
#include "lib/application_builder.hpp"

#include "host/app.hpp"

#include <gdk/gdk.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

host::AssetTable bridge_test_assets();

namespace {

int marker_arrivals = 0;
std::optional<host::Responder> waiting_checkpoint;

void print_line(const nlohmann::json& line) {
    std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

gboolean on_runner_input(GIOChannel* channel, GIOCondition, gpointer) {
    gchar* line = nullptr;
    GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
    g_free(line);
    if (status != G_IO_STATUS_NORMAL) {
        return G_SOURCE_REMOVE;
    }
    if (waiting_checkpoint) {
        host::Responder responder = std::move(*waiting_checkpoint);
        waiting_checkpoint.reset();
        responder.resolve(nullptr);
    }
    return G_SOURCE_CONTINUE;
}

void watch_runner_input() {
    GIOChannel* channel = g_io_channel_unix_new(0);
    g_io_channel_set_encoding(channel, nullptr, nullptr);
    g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP), on_runner_input, nullptr);
    g_io_channel_unref(channel);
}

nlohmann::json delivered(const host::InvokePayload& payload) {
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&payload)) {
        return {{"bytes", *bytes}};
    }
    return {{"json", std::get<nlohmann::json>(payload)}};
}

// A line of /proc/self/status such as "VmHWM:   123456 kB", in KiB.
long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

nlohmann::json peak_memory() {
    nlohmann::json answer = {{"peakKiB", status_kib("VmHWM")}, {"residentKiB", status_kib("VmRSS")}};
    std::ofstream("/proc/self/clear_refs") << "5";
    return answer;
}

bool run_test_command(host::CommandRequest& request) {
    const auto* args = std::get_if<nlohmann::json>(&request.payload);
    if (request.name == "test_report") {
        print_line({{"report", args ? *args : nullptr}, {"markerArrivals", marker_arrivals}});
        request.responder.resolve(nullptr);
        (void)request.app->request_exit(0); // cannot fail: commands run inside the loop
    } else if (request.name == "test_checkpoint") {
        gdk_display_sync(gdk_display_get_default());
        print_line({{"checkpoint", args ? args->value("name", "") : ""}});
        waiting_checkpoint = request.responder;
    } else if (request.name == "test_marker") {
        ++marker_arrivals;
        request.responder.resolve("marker arrived");
    } else if (request.name == "test_foreign_origin") {
        const char* origin = std::getenv("BRIDGE_FOREIGN_ORIGIN");
        request.responder.resolve(origin ? origin : "");
    } else if (request.name == "test_peak_memory") {
        request.responder.resolve(peak_memory());
    } else if (request.name == "test_echo") {
        request.responder.resolve(delivered(request.payload));
    } else {
        return false;
    }
    return true;
}

bool dispatch(host::CommandRequest&& request) {
    host::CommandRequest kept = request;
    return brelloc::dispatch_command(std::move(request)) || run_test_command(kept);
}

} // namespace

int main() {
    watch_runner_input();
    auto builder = brelloc::application_builder(dispatch);
    auto context = brelloc::build_application_context(bridge_test_assets());
    if (const char* focus = std::getenv("BRIDGE_WINDOW_FOCUS")) {
        context.configuration.app.windows.front().focus = std::string(focus) != "0";
    }
    auto status = host::run(std::move(builder), std::move(context));
    std::fprintf(stderr, "bridge driver: %s\n", status.error().c_str());
    return 1;
}
