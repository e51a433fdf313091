#pragma once

#include <gtk/gtk.h>

namespace host {

// Hiding and showing that keep the window where it was and at its size. An X window
// manager places each new mapping afresh, so a shown window would otherwise land wherever
// it puts new windows.
void hide_keeping_place(GtkWindow* window);
void show_in_place(GtkWindow* window);

} // namespace host
