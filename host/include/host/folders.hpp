#pragma once

#include "host/expected.hpp"
#include "host/os_error.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The per-user folders, each named by the application identifier where one is given:
// $XDG_DATA_HOME (roaming), $XDG_STATE_HOME (local) and $XDG_CACHE_HOME (what may be thrown
// away), or their defaults under the home folder. "unknown path" when there is no home folder to fall back on. Nothing is created.
Expected<std::filesystem::path> roaming_data_dir(std::string_view identifier);
Expected<std::filesystem::path> local_data_dir(std::string_view identifier);
Expected<std::filesystem::path> cache_dir(std::string_view identifier);
// The user's Downloads folder: the one user-dirs.dirs names, else ~/Downloads; nothing when
// that folder does not exist or the entry disables it.
std::optional<std::filesystem::path> download_dir();

} // namespace host
