#include "commands/atomic_write.hpp"

#include "commands/temporary_files.hpp"
#include "host/os_error.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

namespace brelloc {

namespace fs = std::filesystem;

namespace {

// The system's own limit on a chain of symbolic links.
constexpr int max_links = 40;

// The file that a write to `path` reaches: a symbolic link in the last component, and every
// link it leads to, is followed, also when the end of the chain does not exist yet.
host::Expected<fs::path> follow_links(fs::path path) {
    using Followed = host::Expected<fs::path>;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        if (links == max_links) {
            return Followed::failure(host::os_error_text(ELOOP));
        }
        std::error_code error;
        fs::path target = fs::read_symlink(path, error);
        if (error) {
            return Followed::failure(host::os_error_text(error.value()));
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
}

// Refuses a target that the process could not open for writing in place.
host::Status writable(const fs::path& target) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return host::failure(host::os_error_text(errno));
    }
    return host::success();
}

host::Status write_all(int fd, std::string_view contents) {
    while (!contents.empty()) {
        ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return host::failure(host::os_error_text(errno));
        }
        if (written == 0) {
            return host::failure("failed to write whole buffer");
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return host::success();
}

host::Status fill(int fd, std::string_view contents, std::optional<mode_t> mode) {
    auto status = write_all(fd, contents);
    if (status && mode && ::fchmod(fd, *mode) != 0) {
        status = host::failure(host::os_error_text(errno));
    }
    if (status && ::fsync(fd) != 0) {
        status = host::failure(host::os_error_text(errno));
    }
    return status;
}

// Runs `make` with fresh temporary names of the folder until one is free.
template <typename Make>
host::Expected<fs::path> with_free_name(const fs::path& folder, Make make) {
    while (true) {
        fs::path name = folder / temporary_name();
        if (make(name)) {
            return name;
        }
        if (errno != EEXIST) {
            return host::Expected<fs::path>::failure(host::os_error_text(errno));
        }
    }
}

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

    host::Status create(const fs::path& folder) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            auto named = with_free_name(folder, [this](const fs::path& name) {
                fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                return fd_ >= 0;
            });
            if (!named) {
                return host::failure(named.error());
            }
            name_ = named.value();
        }
        if (fd_ < 0) {
            return host::failure(host::os_error_text(errno));
        }
        if (::flock(fd_, LOCK_EX) != 0) {
            return host::failure(host::os_error_text(errno));
        }
        return host::success();
    }

    int fd() const { return fd_; }

    host::Status replace(const fs::path& target, const fs::path& folder) {
        if (name_.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            auto linked = with_free_name(folder, [&self](const fs::path& name) {
                return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(),
                                AT_SYMLINK_FOLLOW) == 0;
            });
            if (!linked) {
                return host::failure(linked.error());
            }
            name_ = linked.value();
        }
        if (::rename(name_.c_str(), target.c_str()) != 0) {
            return host::failure(host::os_error_text(errno));
        }
        name_.clear();
        return host::success();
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

// Writes into what is not a regular file (a device, a FIFO) as a plain write would. The open
// does not wait for a FIFO's reader, so one without a reader fails at once; the writes then
// wait for the reader to take all the bytes.
host::Status write_in_place(const fs::path& target, std::string_view contents) {
    int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return host::failure(host::os_error_text(errno));
    }
    auto status = host::success();
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        status = host::failure(host::os_error_text(errno));
    }
    if (status) {
        status = write_all(fd, contents);
    }
    ::close(fd);
    return status;
}

host::Status replace_by_rename(const fs::path& target, std::string_view contents,
                               std::optional<mode_t> mode) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    remove_stale_temporaries(folder);

    NewFile file;
    auto status = file.create(folder);
    if (status) {
        status = fill(file.fd(), contents, mode);
    }
    if (status) {
        status = file.replace(target, folder);
    }
    if (status) {
        sync_folder(folder);
    }
    return status;
}

} // namespace

host::Status replace_file(const fs::path& path, std::string_view contents) {
    auto target = follow_links(path);
    if (!target) {
        return host::failure(target.error());
    }
    struct stat info {};
    if (::stat(target.value().c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return host::failure(host::os_error_text(errno));
        }
        return replace_by_rename(target.value(), contents, std::nullopt);
    }
    if (!S_ISREG(info.st_mode)) {
        return write_in_place(target.value(), contents);
    }
    if (auto status = writable(target.value()); !status) {
        return status;
    }
    return replace_by_rename(target.value(), contents, info.st_mode & 07777);
}

} // namespace brelloc
