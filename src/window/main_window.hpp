#pragma once

#include "host/app.hpp"

namespace brelloc {

// Show (then focus) and hide the window "main"; both do nothing without it and ignore
// failures.
void show_main_window(host::AppHandle& app);
void hide_main_window(host::AppHandle& app);

} // namespace brelloc
