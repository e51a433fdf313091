#pragma once

#include <string_view>

// Whether the configuration field at `place`, a path through the document without list
// indexes ("app.windows.skipTaskbar"), is one this host does not act on. Such a field must
// keep the host's own value, so that the configuration never asks for what is not done.
bool ignored_by_host(std::string_view place);
