#pragma once

#include "host/assets.hpp"
#include "host/context.hpp"

namespace brelloc {

// Builds everything the host needs to start the application from the constants compiled into
// the program, taking ownership of the page assets. Throws std::invalid_argument when a
// built-in version or address does not parse.
host::ApplicationContext build_application_context(host::AssetTable assets);

} // namespace brelloc
