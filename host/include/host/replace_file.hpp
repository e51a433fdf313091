#pragma once

#include "host/expected.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace host {

// Replaces the file at `path` by `contents` as a whole, so that at any moment, a crash
// included, the target holds either the old or the new contents, never a part:
// - The contents go to an unnamed file in the target's folder, which is checked to hold them
//   all, flushed to disk, given a hidden temporary name and renamed over the target at once;
//   so a name outlives its writer only when the writer dies in that last moment. Where the
//   file system has no unnamed files, the temporary is named from the start. A writer holds a
//   lock on its file while it runs (one that cannot lock it fails with the system's text), and
//   each replacement first removes the temporaries of the folder that nobody holds, so what a
//   killed writer leaves goes with the next save into that folder.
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
Status replace_file(const std::filesystem::path& path, std::string_view contents);

// The same replacement for bytes that another writer puts into the temporary by its name
// (the web view's download). Only a regular file or a free name is replaced: a folder at the
// target is refused with "Is a directory (os error 21)", anything else with "File exists
// (os error 17)". The temporary is named from the start and goes when the replacement is
// dropped before it completes.
class NamedReplacement {
  public:
    static Expected<std::unique_ptr<NamedReplacement>> begin(const std::filesystem::path& path);
    NamedReplacement(const NamedReplacement&) = delete;
    NamedReplacement& operator=(const NamedReplacement&) = delete;
    ~NamedReplacement();

    const std::filesystem::path& temporary() const;

    // Puts the temporary in place of the target once it holds exactly `size` bytes, as many
    // as were meant to be written; otherwise fails with `shortfall(size)`, and the target is
    // left as it was.
    Status complete(std::uint64_t size);

    // Why the temporary does not hold `size` bytes: the system's text for the room that is
    // missing, or "failed to write whole buffer".
    std::string shortfall(std::uint64_t size) const;

  private:
    struct State;
    explicit NamedReplacement(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace host
