// The host as the program runs it (the application's dispatcher and setup hook) over the
// benchmark's page. Notes when each load_settings request reaches the dispatcher; the
// page's "bench_report" {count, pageMs} prints the last `count` intervals between those
// arrivals with the page's own total, as {"intervals": [ms...], "pageMs": ms}, and ends the
// process with 0.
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

std::vector<std::chrono::steady_clock::time_point> arrivals;

void print_report(const nlohmann::json& timed) {
    const std::size_t count = timed.value("count", std::size_t{0});
    const std::size_t first = arrivals.size() > count ? arrivals.size() - count - 1 : 0;
    nlohmann::json intervals = nlohmann::json::array();
    for (std::size_t i = first; i + 1 < arrivals.size(); ++i) {
        intervals.push_back(std::chrono::duration<double, std::milli>(arrivals[i + 1] - arrivals[i]).count());
    }
    std::string line = nlohmann::json{{"intervals", intervals}, {"pageMs", timed.value("pageMs", 0.0)}}.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

bool dispatch(host::CommandRequest&& request) {
    if (request.name == "load_settings") {
        arrivals.push_back(std::chrono::steady_clock::now());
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
