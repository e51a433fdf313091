#pragma once

#include <string_view>

namespace host {

// The origin the host serves its pages from.
inline constexpr std::string_view app_scheme = "app";
inline constexpr std::string_view app_origin = "app://localhost";

// Whether a document at this address is one of the application's own: only those may load,
// in any frame. Everything else (other origins, files, data, blank documents) is refused.
bool is_app_document(std::string_view uri);

// Whether a download from this address saves the application's own data: one of its own
// resources, or data an application page made itself (a data: address, or a blob: of the
// application's origin). Every other download is refused.
bool is_app_download(std::string_view uri);

} // namespace host
