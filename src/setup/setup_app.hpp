#pragma once

#include "host/app.hpp"

namespace brelloc {

// The setup hook: makes the tray icon, then puts the window "main" on top.
host::Status setup_app(host::AppHandle& app);

} // namespace brelloc
