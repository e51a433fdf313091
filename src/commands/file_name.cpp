/*
 * Makes a file name usable as one entry in a folder: clean_file_name swaps separator and reserved
 * characters for '-', and check_file_name then refuses NUL bytes and names that resolve to a
 * folder, the latter with the system's EISDIR message.
 */
#include "commands/file_name.hpp"

#include "host/folders.hpp"

#include <cerrno>

namespace brelloc {

std::string clean_file_name(std::string_view name) {
    std::string cleaned(name);
    for (char& c : cleaned) {
        if (std::string_view("/\\:*?<>|\"").find(c) != std::string_view::npos) {
            c = '-';
        }
    }
    return cleaned;
}

host::Status check_file_name(std::string_view cleaned_name) {
    if (cleaned_name.find('\0') != std::string_view::npos) {
        return host::failure("file name contained an unexpected NUL byte");
    }
    if (cleaned_name.empty() || cleaned_name == "." || cleaned_name == "..") {
        return host::failure(host::os_error_text(EISDIR));
    }
    return host::success();
}

} // namespace brelloc
