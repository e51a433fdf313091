#pragma once

#include <filesystem>
#include <string>

namespace host {

// A new name for a file that is about to replace another in the same folder: hidden, of a
// fixed length (so that a target name near the length limit still leaves room) and random.
std::string temporary_name();

// Writers lock their temporary file for as long as they run; the kernel drops the lock when a
// writer ends, however it ends. This removes every temporary of the folder that nobody holds
// locked, which is what a killed writer (or one of an earlier version) leaves behind.
// Removal is best effort: a file that cannot be examined stays.
void remove_stale_temporaries(const std::filesystem::path& folder);

} // namespace host
