/*
 * Starts the program: configures the host, builds the application context on its own thread, and
 * passes both to host::run; each failure is written to stderr and ends the process with 101.
 */
#include "lib/run.hpp"

#include "assets/page_assets.hpp"
#include "commands/dispatch.hpp"
#include "lib/application_builder.hpp"
#include "lib/context_thread.hpp"
#include "lib/startup_failure.hpp"

#include "host/app.hpp"

#include <cstdio>
#include <cstdlib>

namespace brelloc {

void run() {
    auto builder = application_builder(dispatch_command);

    auto built = build_context_on_thread(page_asset_table());
    if (built.start_error) {
        fail_startup("unable to create thread with 8MiB stack: " + *built.start_error);
    }
    // The thread has already printed the exception; this only adds a line of its own.
    if (!built.context) {
        std::fprintf(stderr, "error: the generated application context failed during its creation\n");
        std::fflush(stderr);
        std::_Exit(101);
    }

    auto status = host::run(std::move(builder), std::move(*built.context));
    if (!status) {
        fail_startup("error while running brelloctuvvick: " + status.error());
    }
}

} // namespace brelloc
