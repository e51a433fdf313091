#pragma once

#include <gtk/gtk.h>

namespace host {

// Raises the window and gives it the focus, stamped with the X server's present time.
void present_window(GtkWindow* window);

} // namespace host
