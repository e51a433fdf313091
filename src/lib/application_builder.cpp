/*
 * Assembles the host builder from its defaults: three plugins, the given command dispatcher, the
 * setup hook and the host's own texts, each call returning the builder for the next.
 */
#include "lib/application_builder.hpp"

#include "setup/setup_app.hpp"

#include "host/plugins.hpp"

namespace brelloc {

namespace {

// The host's own messages, in the widget's language.
host::HostTexts host_texts() {
    return {.download_failed = "{name} 파일을 저장하지 못했습니다.", .close = "닫기"};
}

} // namespace

host::Builder application_builder(host::CommandDispatcher dispatcher) {
    return host::Builder::with_defaults()
        .plugin(host::plugins::shell())
        .plugin(host::plugins::dialog())
        .plugin(host::plugins::fs())
        .invoke_handler(std::move(dispatcher))
        .setup(setup_app)
        .texts(host_texts());
}

} // namespace brelloc
