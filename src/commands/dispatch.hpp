#pragma once

#include "host/command.hpp"

namespace brelloc {

// Runs one of the application's seven commands and answers the page (the reveal answers once
// the file manager has); false, without an answer, for any other name.
bool dispatch_command(host::CommandRequest&& request);

} // namespace brelloc
