/*
 * Tells app-origin URIs apart. Documents must start with the app origin followed by a slash;
 * downloads also accept data: URIs and blob URLs made under that origin.
 */
#include "host/navigation.hpp"

#include <string>

namespace host {

bool is_app_document(std::string_view uri) {
    static const std::string prefix = std::string(app_origin) + "/";
    return uri.starts_with(prefix);
}

bool is_app_download(std::string_view uri) {
    static const std::string app_blob = "blob:" + std::string(app_origin) + "/";
    return is_app_document(uri) || uri.starts_with("data:") || uri.starts_with(app_blob);
}

} // namespace host
