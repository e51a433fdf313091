#pragma once

#include "host/texts.hpp"

#include <gtk/gtk.h>

#include <string>

namespace host {

// The words of the message below, as the application gives them; set once, before any
// window opens.
void set_download_failure_texts(const HostTexts& texts);

// A small modal message over `parent` saying that the file `name` could not be saved and
// why, with one button that closes it.
void show_download_failure(GtkWindow* parent, const std::string& name, const std::string& reason);

} // namespace host
