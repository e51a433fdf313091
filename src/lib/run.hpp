#pragma once

namespace brelloc {

// The whole native start-up: configures the host, builds the application context on a
// thread of its own and hands both to the host, which then owns the process.
void run();

} // namespace brelloc
