#include "host/navigation.hpp"

#include <string>

namespace host {

bool is_app_document(std::string_view uri) {
    static const std::string prefix = std::string(app_origin) + "/";
    return uri.starts_with(prefix);
}

} // namespace host
