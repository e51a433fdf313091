// The host as the program runs it (the application's dispatcher and setup hook) over the
// benchmark's page. Notes when each load_settings request reaches the dispatcher and when
// the command has sent its answer; the page's "bench_report" {count, pageMs} prints the
// last `count` intervals between those arrivals, the time each of these calls took from its
// arrival to its answer, and the page's own total, as
// {"intervals": [ms...], "answering": [ms...], "pageMs": ms}, and ends the process with 0.
#include "commands/dispatch.hpp"
#include "context/application_context.hpp"
#include "lib/application_builder.hpp"

#include "host/app.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

host::AssetTable invoke_bench_assets();

namespace {

struct Call {
    std::chrono::steady_clock::time_point arrived;
    std::chrono::steady_clock::time_point answered;
};
std::vector<Call> calls;

double milliseconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

void print_report(const nlohmann::json& timed) {
    const std::size_t count = timed.value("count", std::size_t{0});
    const std::size_t first = calls.size() > count ? calls.size() - count - 1 : 0;
    nlohmann::json intervals = nlohmann::json::array();
    nlohmann::json answering = nlohmann::json::array();
    for (std::size_t i = first; i + 1 < calls.size(); ++i) {
        intervals.push_back(milliseconds(calls[i + 1].arrived - calls[i].arrived));
        answering.push_back(milliseconds(calls[i].answered - calls[i].arrived));
    }
    std::string line = nlohmann::json{
        {"intervals", intervals}, {"answering", answering}, {"pageMs", timed.value("pageMs", 0.0)}}.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

bool dispatch(host::CommandRequest&& request) {
    if (request.name == "load_settings") {
        calls.push_back({std::chrono::steady_clock::now(), {}});
        const bool known = brelloc::dispatch_command(std::move(request));
        calls.back().answered = std::chrono::steady_clock::now();
        return known;
    }
    if (request.name != "bench_report") {
        return brelloc::dispatch_command(std::move(request));
    }
    const auto* timed = std::get_if<nlohmann::json>(&request.payload);
    print_report(timed ? *timed : nlohmann::json::object());
    request.responder.resolve(nullptr);
    (void)request.app->request_exit(0); // cannot fail: commands run inside the loop
    return true;
}

} // namespace

int main() {
    auto builder = brelloc::application_builder(dispatch);
    auto status = host::run(std::move(builder), brelloc::build_application_context(invoke_bench_assets()));
    std::fprintf(stderr, "invoke driver: %s\n", status.error().c_str());
    return 1;
}
