#include "lib/application_builder.hpp"

#include "setup/setup_app.hpp"

#include "host/plugins.hpp"

namespace brelloc {

host::Builder application_builder(host::CommandDispatcher dispatcher) {
    return host::Builder::with_defaults()
        .plugin(host::plugins::shell())
        .plugin(host::plugins::dialog())
        .plugin(host::plugins::fs())
        .invoke_handler(std::move(dispatcher))
        .setup(setup_app);
}

} // namespace brelloc
