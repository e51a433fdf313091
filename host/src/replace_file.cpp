#include "host/replace_file.hpp"

#include "host/os_error.hpp"
#include "temporary_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

// The system's own limit on a chain of symbolic links.
constexpr int max_links = 40;

// The file that a write to `path` reaches: a symbolic link in the last component, and every
// link it leads to, is followed, also when the end of the chain does not exist yet.
Expected<fs::path> follow_links(fs::path path) {
    using Followed = Expected<fs::path>;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        if (links == max_links) {
            return Followed::failure(os_error_text(ELOOP));
        }
        std::error_code error;
        fs::path target = fs::read_symlink(path, error);
        if (error) {
            return Followed::failure(os_error_text(error.value()));
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
}

fs::path folder_of(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Refuses a target that the process could not open for writing in place.
Status writable(const fs::path& target) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return failure(os_error_text(errno));
    }
    return success();
}

Status write_all(int fd, std::string_view contents) {
    while (!contents.empty()) {
        ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(os_error_text(errno));
        }
        if (written == 0) {
            return failure("failed to write whole buffer");
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return success();
}

// A writer that stopped short without saying why (the web view's download does) leaves the
// reason to be found: asking for the room that is missing gives the system's text.
std::string shortfall_of(int fd, std::uint64_t size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return os_error_text(errno);
    }
    const auto held = static_cast<std::uint64_t>(info.st_size);
    if (held < size) {
        const int error = ::posix_fallocate(fd, static_cast<off_t>(held), static_cast<off_t>(size - held));
        if (error != 0) {
            return os_error_text(error);
        }
    }
    return "failed to write whole buffer";
}

// Makes sure the file holds exactly the `size` bytes meant for it, gives it its mode and
// puts it on disk.
Status seal(int fd, std::uint64_t size, std::optional<mode_t> mode) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return failure(os_error_text(errno));
    }
    if (static_cast<std::uint64_t>(info.st_size) != size) {
        return failure(shortfall_of(fd, size));
    }
    if (mode && ::fchmod(fd, *mode) != 0) {
        return failure(os_error_text(errno));
    }
    if (::fsync(fd) != 0) {
        return failure(os_error_text(errno));
    }
    return success();
}

// Runs `make` with fresh temporary names of the folder until one is free.
template <typename Make> Expected<fs::path> with_free_name(const fs::path& folder, Make make) {
    while (true) {
        fs::path name = folder / temporary_name();
        if (make(name)) {
            return name;
        }
        if (errno != EEXIST) {
            return Expected<fs::path>::failure(os_error_text(errno));
        }
    }
}

enum class Naming { unnamed_where_possible, named };

// The new file during a replacement: unnamed where the file system allows, until it is given
// a temporary name just before the rename. It is locked while it is open, so that other
// writers know it is in use.
class NewFile {
  public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (!name_.empty()) {
            ::unlink(name_.c_str());
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    Status create(const fs::path& folder, Naming naming) {
        if (naming == Naming::unnamed_where_possible) {
            fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        }
        if (naming == Naming::named ||
            (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))) {
            auto named = with_free_name(folder, [this](const fs::path& name) {
                fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                return fd_ >= 0;
            });
            if (!named) {
                return failure(named.error());
            }
            name_ = named.value();
        }
        if (fd_ < 0) {
            return failure(os_error_text(errno));
        }
        if (::flock(fd_, LOCK_EX) != 0) {
            return failure(os_error_text(errno));
        }
        return success();
    }

    int fd() const { return fd_; }
    const fs::path& name() const { return name_; }

    Status replace(const fs::path& target, const fs::path& folder) {
        if (name_.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            auto linked = with_free_name(folder, [&self](const fs::path& name) {
                return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
            });
            if (!linked) {
                return failure(linked.error());
            }
            name_ = linked.value();
        }
        if (::rename(name_.c_str(), target.c_str()) != 0) {
            return failure(os_error_text(errno));
        }
        name_.clear();
        return success();
    }

  private:
    int fd_ = -1;
    fs::path name_;
};

// Makes the rename itself durable; the file is already in place, so a failure here changes
// nothing the caller could act on.
void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Seals the file open as `fd` (the new file's own, or its name opened again) and renames it
// over the target, making the rename durable.
Status put_in_place(NewFile& file, int fd, std::uint64_t size, std::optional<mode_t> mode, const fs::path& target,
                    const fs::path& folder) {
    auto status = seal(fd, size, mode);
    if (status) {
        status = file.replace(target, folder);
    }
    if (status) {
        sync_folder(folder);
    }
    return status;
}

// Writes into what is not a regular file (a device, a FIFO) as a plain write would. The open
// does not wait for a FIFO's reader, so one without a reader fails at once; the writes then
// wait for the reader to take all the bytes.
Status write_in_place(const fs::path& target, std::string_view contents) {
    int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return failure(os_error_text(errno));
    }
    auto status = success();
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        status = failure(os_error_text(errno));
    }
    if (status) {
        status = write_all(fd, contents);
    }
    ::close(fd);
    return status;
}

// What a replacement needs to know of its target before it starts: where it ends after the
// links, whether it is a regular file (kind), and the permission bits it keeps.
struct Target {
    fs::path path;
    mode_t kind = 0;
    std::optional<mode_t> mode;
};

Expected<Target> examine(const fs::path& path) {
    auto followed = follow_links(path);
    if (!followed) {
        return Expected<Target>::failure(followed.error());
    }
    Target target{followed.value(), 0, std::nullopt};
    struct stat info {};
    if (::stat(target.path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return Expected<Target>::failure(os_error_text(errno));
        }
        return target;
    }
    target.kind = info.st_mode & S_IFMT;
    if (S_ISREG(info.st_mode)) {
        if (auto status = writable(target.path); !status) {
            return Expected<Target>::failure(status.error());
        }
        target.mode = info.st_mode & 07777;
    }
    return target;
}

bool replaceable(const Target& target) {
    return target.kind == 0 || target.kind == S_IFREG;
}

// The mode an ordinary new file gets.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

Status replace_file(const fs::path& path, std::string_view contents) {
    auto target = examine(path);
    if (!target) {
        return failure(target.error());
    }
    if (!replaceable(target.value())) {
        return write_in_place(target.value().path, contents);
    }
    const fs::path folder = folder_of(target.value().path);
    remove_stale_temporaries(folder);

    NewFile file;
    auto status = file.create(folder, Naming::unnamed_where_possible);
    if (status) {
        status = write_all(file.fd(), contents);
    }
    if (status) {
        status = put_in_place(file, file.fd(), contents.size(), target.value().mode, target.value().path, folder);
    }
    return status;
}

struct NamedReplacement::State {
    fs::path target;
    fs::path folder;
    mode_t mode = 0;
    NewFile file;
};

NamedReplacement::NamedReplacement(std::unique_ptr<State> state) : state_(std::move(state)) {}

NamedReplacement::~NamedReplacement() = default;

Expected<std::unique_ptr<NamedReplacement>> NamedReplacement::begin(const fs::path& path) {
    using Begun = Expected<std::unique_ptr<NamedReplacement>>;
    auto target = examine(path);
    if (!target) {
        return Begun::failure(target.error());
    }
    if (!replaceable(target.value())) {
        return Begun::failure(os_error_text(target.value().kind == S_IFDIR ? EISDIR : EEXIST));
    }
    auto state = std::make_unique<State>();
    state->target = target.value().path;
    state->folder = folder_of(state->target);
    state->mode = target.value().mode.value_or(new_file_mode());
    remove_stale_temporaries(state->folder);
    if (auto status = state->file.create(state->folder, Naming::named); !status) {
        return Begun::failure(status.error());
    }
    return std::unique_ptr<NamedReplacement>(new NamedReplacement(std::move(state)));
}

const fs::path& NamedReplacement::temporary() const {
    return state_->file.name();
}

// The other writer may have made a file of its own under the name, so the name is opened
// again rather than the file made for it.
Status NamedReplacement::complete(std::uint64_t size) {
    const int fd = ::open(temporary().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return failure(os_error_text(errno));
    }
    auto status = put_in_place(state_->file, fd, size, state_->mode, state_->target, state_->folder);
    ::close(fd);
    return status;
}

// Where the other writer has already removed what it wrote, the file made for it still
// tells how much room there is.
std::string NamedReplacement::shortfall(std::uint64_t size) const {
    const int fd = ::open(temporary().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return shortfall_of(state_->file.fd(), size);
    }
    auto text = shortfall_of(fd, size);
    ::close(fd);
    return text;
}

} // namespace host
