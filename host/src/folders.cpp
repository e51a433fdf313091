/*
 * Finds the per-user folders of the XDG layout. Each base comes from its environment variable when
 * that variable is absolute, or else from a default under the home folder, and the application's
 * identifier is appended to it. The download folder is read from user-dirs.dirs under the
 * configuration base and falls back to Downloads in the home folder. It is returned only when it
 * exists as a folder and is not the home folder itself.
 */
#include "host/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace host {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> home_dir() {
    // HOME wins when it is set and non-empty. Otherwise the password database entry for the real
    // user is used, and when neither gives a home the result is nothing.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home);
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return fs::path(found->pw_dir);
    }
    return std::nullopt;
}

// The XDG base-directory rule: an unset, empty or relative variable means the default.
std::optional<fs::path> xdg_base(const char* variable, const char* default_under_home) {
    if (const char* value = std::getenv(variable); value && *value == '/') {
        return fs::path(value);
    }
    auto home = home_dir();
    if (!home) {
        return std::nullopt;
    }
    return *home / default_under_home;
}

Expected<fs::path> app_dir(const char* variable, const char* default_under_home,
                           std::string_view identifier) {
    auto base = xdg_base(variable, default_under_home);
    if (!base) {
        return Expected<fs::path>::failure("unknown path");
    }
    // An empty identifier gives the base folder itself.
    return identifier.empty() ? *base : *base / identifier;
}

std::string_view trim_blank(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // A trailing carriage return is removed too, so files with CRLF line endings still parse.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// xdg-user-dirs-update escapes '"', '\', '$' and '`' with a backslash.
std::string shell_unescape(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash is dropped and the character after it is kept as is; a lone backslash at the
        // very end stays.
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
        }
        plain.push_back(text[i]);
    }
    return plain;
}

bool same_folder(const fs::path& a, const fs::path& b) {
    // Appending an empty part gives both paths a trailing separator, so "/home/u" and "/home/u/"
    // compare equal.
    return a.lexically_normal() / "" == b.lexically_normal() / "";
}

// The XDG_DOWNLOAD_DIR entry of user-dirs.dirs, as xdg-user-dirs writes it: a double-quoted
// value that is "$HOME/..." or absolute; nothing when there is no such entry.
std::optional<fs::path> configured_download_dir(const fs::path& home, std::string_view file) {
    std::size_t start = 0;
    // The first well-formed entry wins. Lines with another name or an unquoted value are skipped,
    // and so are values that neither start with $HOME nor are absolute.
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        if (end == std::string_view::npos) {
            end = file.size();
        }
        std::string_view line = file.substr(start, end - start);
        start = end + 1;

        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos ||
            trim_blank(line.substr(0, equals)) != "XDG_DOWNLOAD_DIR") {
            continue;
        }
        std::string_view value = trim_blank(line.substr(equals + 1));
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            continue;
        }
        value = value.substr(1, value.size() - 2);
        fs::path path;
        // For example, "$HOME/My\$Files" gives home/"My$Files", and "$HOME" alone gives home
        // itself, which download_dir then refuses. A value like "$HOMEX" matches neither branch.
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            std::string_view under_home = value.substr(5);
            if (!under_home.empty()) {
                under_home.remove_prefix(1);
            }
            path = home / shell_unescape(under_home);
        } else if (value.starts_with('/')) {
            path = shell_unescape(value);
        } else {
            continue;
        }
        return path;
    }
    return std::nullopt;
}

std::optional<fs::path> configured_download_dir(const fs::path& home) {
    auto config = xdg_base("XDG_CONFIG_HOME", ".config");
    if (!config) {
        return std::nullopt;
    }
    std::ifstream stream(*config / "user-dirs.dirs", std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return configured_download_dir(home, file);
}

} // namespace

Expected<fs::path> roaming_data_dir(std::string_view identifier) {
    return app_dir("XDG_DATA_HOME", ".local/share", identifier);
}

Expected<fs::path> local_data_dir(std::string_view identifier) {
    return app_dir("XDG_STATE_HOME", ".local/state", identifier);
}

Expected<fs::path> cache_dir(std::string_view identifier) {
    return app_dir("XDG_CACHE_HOME", ".cache", identifier);
}

// An entry that points at the home folder disables the folder, as xdg-user-dirs has it.
std::optional<fs::path> download_dir() {
    auto home = home_dir();
    if (!home) {
        return std::nullopt;
    }
    // Without a usable entry the default is Downloads under home. A path that equals home, or that
    // is not an existing folder (including when the check fails with an error), gives nothing.
    auto path = configured_download_dir(*home).value_or(*home / "Downloads");
    std::error_code error;
    if (same_folder(path, *home) || !fs::is_directory(path, error)) {
        return std::nullopt;
    }
    return path;
}

} // namespace host
