/*
 * Names replacement temporaries randomly and sweeps a folder of those that no writer holds.
 * temporary_name builds the prefix, twelve random symbols and the suffix. remove_stale_temporaries
 * lists the folder and keeps only entries of exactly that shape. Each one is opened, locked
 * without waiting and checked again before it is unlinked, so a file that a running writer holds
 * locked stays.
 */
#include "temporary_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string_view>

namespace host {

namespace {

constexpr std::string_view prefix = ".replace-";
constexpr std::string_view suffix = ".tmp";
constexpr std::string_view symbols = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t random_length = 12;

bool is_temporary_name(std::string_view name) {
    // Only names of exactly 25 bytes pass (9 of prefix, 12 random, 4 of suffix), and their middle
    // may use only the 36 symbols.
    if (name.size() != prefix.size() + random_length + suffix.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return false;
    }
    return name.substr(prefix.size(), random_length).find_first_not_of(symbols) ==
           std::string_view::npos;
}

// Removes the entry when it is a regular file that nobody holds locked, and still the file
// that was examined.
void remove_if_stale(int folder_fd, const char* name) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that carries such a name, and O_NOFOLLOW
    // refuses a symbolic link.
    int fd = ::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    struct stat named {};
    // The lock fails while a writer holds its own, and the inode check catches another file
    // renamed in under the name meanwhile.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        ::unlinkat(folder_fd, name, 0);
    }
    ::close(fd);
}

} // namespace

std::string temporary_name() {
    // One generator per thread, seeded once, so threads share no state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name(prefix);
    for (std::size_t i = 0; i < random_length; ++i) {
        name.push_back(symbols[random() % symbols.size()]);
    }
    return name.append(suffix);
}

void remove_stale_temporaries(const std::filesystem::path& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (is_temporary_name(entry->d_name)) {
            remove_if_stale(::dirfd(listing), entry->d_name);
        }
    }
    ::closedir(listing);
}

} // namespace host
