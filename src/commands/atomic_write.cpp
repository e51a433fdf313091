#include "commands/atomic_write.hpp"

#include "host/folders.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace brelloc {

namespace fs = std::filesystem;

namespace {

// A fixed-length name, so that a target name near the length limit still leaves room.
std::string temporary_name() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char symbols[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".replace-";
    for (int i = 0; i < 12; ++i) {
        name.push_back(symbols[random() % 36]);
    }
    return name + ".tmp";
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

// Makes the rename itself durable; the file is already in place, so a failure here changes
// nothing the caller could act on.
void sync_folder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

host::Status replace_file(const fs::path& path, std::string_view contents) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    fs::path temporary;
    int fd = -1;
    while (fd < 0) {
        temporary = folder / temporary_name();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return host::failure(host::os_error_text(errno));
        }
    }

    auto status = write_all(fd, contents);
    if (status && ::fsync(fd) != 0) {
        status = host::failure(host::os_error_text(errno));
    }
    if (::close(fd) != 0 && status) {
        status = host::failure(host::os_error_text(errno));
    }
    if (status && ::rename(temporary.c_str(), path.c_str()) != 0) {
        status = host::failure(host::os_error_text(errno));
    }
    if (!status) {
        ::unlink(temporary.c_str());
        return status;
    }
    sync_folder(folder);
    return status;
}

} // namespace brelloc
