#pragma once

#include "host/expected.hpp"

#include <filesystem>
#include <string_view>

namespace brelloc {

// Replaces the file at `path` by `contents` as a whole: they go to a new file beside it,
// which is flushed to disk and then renamed over the target, so the target holds either the
// old or the new contents, never a part. The new file is removed when any step fails.
// Failures are the system's texts, or "failed to write whole buffer".
host::Status replace_file(const std::filesystem::path& path, std::string_view contents);

} // namespace brelloc
