/*
 * Reads and writes JSON files in the application's roaming data folder. app_data_folder finds that
 * folder and creates it, with any missing parents, on every call, so both read_json_file and
 * write_json_file start from a folder that exists. Reading treats a file it cannot stat as no
 * value, then reads all the bytes, checks the UTF-8 and parses. Writing formats the value first
 * and only then replaces the file through host::replace_file, so a value that cannot be formatted
 * leaves the old file untouched.
 */
#include "commands/record_files.hpp"

#include "host/replace_file.hpp"
#include "commands/json_text.hpp"
#include "host/utf8.hpp"

#include "host/folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace brelloc {

namespace fs = std::filesystem;

namespace {

bool is_folder(const fs::path& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates the folder and its missing parents; a folder already there is fine, and so is
// one that another process creates at the same moment.
host::Status create_folder_tree(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0777) == 0) {
        return host::success();
    }
    // Any error but ENOENT, such as EEXIST, ends here: success if a folder now stands at the path,
    // failure otherwise. errno is copied first because the stat in is_folder can overwrite it.
    if (errno != ENOENT) {
        int error = errno;
        return is_folder(folder) ? host::success() : host::failure(host::os_error_text(error));
    }
    fs::path parent = folder.parent_path();
    // The parent of "/" is "/" itself, and a bare relative name has an empty parent; both end the
    // recursion.
    if (!parent.empty() && parent != folder) {
        if (auto made = create_folder_tree(parent); !made) {
            return made;
        }
    }
    // This is the second attempt, made once the parents exist. A folder made by another process in
    // between also counts as success.
    if (::mkdir(folder.c_str(), 0777) == 0 || is_folder(folder)) {
        return host::success();
    }
    return host::failure(host::os_error_text(errno));
}

host::Expected<std::string> read_whole_file(const fs::path& path) {
    using Read = host::Expected<std::string>;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Read::failure(host::os_error_text(errno));
    }
    std::string contents;
    char buffer[65536];
    while (true) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than reported.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            int error = errno;
            ::close(fd);
            return Read::failure(host::os_error_text(error));
        }
        // A read of zero bytes means end of file; until then, chunks of up to 64 KiB are appended.
        if (count == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return contents;
}

} // namespace

host::Expected<fs::path> app_data_folder(const host::AppHandle& app) {
    auto folder = host::roaming_data_dir(app.context().configuration.identifier);
    if (!folder) {
        return folder;
    }
    if (auto made = create_folder_tree(folder.value()); !made) {
        return host::Expected<fs::path>::failure(made.error());
    }
    return folder;
}

host::Expected<std::optional<nlohmann::json>> read_json_file(const host::AppHandle& app,
                                                             std::string_view name) {
    using Read = host::Expected<std::optional<nlohmann::json>>;
    auto folder = app_data_folder(app);
    if (!folder) {
        return Read::failure(folder.error());
    }
    const fs::path path = folder.value() / name;
    struct stat info {};
    // Any stat failure, not only a missing file, is reported as no value rather than as an error.
    if (::stat(path.c_str(), &info) != 0) {
        return Read(std::nullopt);
    }
    auto text = read_whole_file(path);
    if (!text) {
        return Read::failure(text.error());
    }
    // Bytes that are not valid UTF-8 are rejected before parsing, with a message of their own.
    if (!host::is_valid_utf8(text.value())) {
        return Read::failure("stream did not contain valid UTF-8");
    }
    auto value = parse_json(text.value());
    if (!value) {
        return Read::failure(value.error());
    }
    return Read(std::optional<nlohmann::json>(std::move(value.value())));
}

host::Status write_json_file(const host::AppHandle& app, std::string_view name,
                             const nlohmann::json& value) {
    auto folder = app_data_folder(app);
    if (!folder) {
        return host::failure(folder.error());
    }
    auto text = format_json(value);
    if (!text) {
        return host::failure(text.error());
    }
    // The folder already exists here, and the whole formatted text goes to replace_file in one
    // call.
    return host::replace_file(folder.value() / name, text.value());
}

} // namespace brelloc
