#pragma once

#include "host/expected.hpp"

#include <filesystem>
#include <string_view>

namespace brelloc {

// Replaces the file at `path` by `contents` as a whole, so that at any moment, a crash
// included, the target holds either the old or the new contents, never a part:
// - The contents go to an unnamed file in the target's folder, which is flushed to disk,
//   given a hidden temporary name and renamed over the target at once; so a name outlives its
//   writer only when the writer dies in that last moment. Where the file system has no
//   unnamed files, the temporary is named from the start. A writer holds a lock on its file
//   while it runs (one that cannot lock it fails with the system's text), and each replacement first removes the temporaries of the folder that
//   nobody holds, so what a killed writer leaves goes with the next save into that folder.
// - A symbolic link at `path`, or a chain of them, is followed: the file it leads to is
//   replaced (or created), and the link stays.
// - Only a regular file is replaced. What else exists at the end of the chain (a device, a
//   FIFO, a socket) is written in place as a plain write would, without creating or
//   truncating anything, and without sweeping its folder: a FIFO without a reader fails at
//   once with "No such device or address (os error 6)", a folder with "Is a directory
//   (os error 21)".
// - An existing target keeps its permission bits. One that the process could not open for
//   writing in place (by its permission bits for the process's effective user and groups, or a
//   read-only file system) is refused with the system's text, e.g. "Permission denied
//   (os error 13)", and left untouched. The superuser may write anything in place, so it may
//   replace anything too. A new file gets the usual 0666 less the umask.
// Nothing is left beside the target when any step fails. Failures are the system's texts,
// or "failed to write whole buffer".
host::Status replace_file(const std::filesystem::path& path, std::string_view contents);

} // namespace brelloc
