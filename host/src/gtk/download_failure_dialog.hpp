#pragma once

#include <gtk/gtk.h>

#include <string>

namespace host {

// A small modal message over `parent` saying that the file `name` could not be saved and
// why, with one button that closes it.
void show_download_failure(GtkWindow* parent, const std::string& name, const std::string& reason);

} // namespace host
