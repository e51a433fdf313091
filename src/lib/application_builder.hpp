#pragma once

#include "host/app.hpp"

namespace brelloc {

// The host's builder as the program configures it, in order: the shell, dialog and
// file-system plugins, this command dispatcher, and the setup hook.
host::Builder application_builder(host::CommandDispatcher dispatcher);

} // namespace brelloc
