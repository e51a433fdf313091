#pragma once

#include "host/image.hpp"

namespace brelloc {

// The application picture as built into the program: 32 by 32 pixels for windows and
// 256 by 256 for the tray. Both point at constant data.
host::Image window_image();
host::Image tray_image();

} // namespace brelloc
