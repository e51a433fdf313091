#pragma once

#include "host/expected.hpp"

#include <string>
#include <string_view>

namespace brelloc {

// Replaces each of / \ : * ? < > | and '"' by "-" and changes nothing else.
std::string clean_file_name(std::string_view name);

// Refuses a cleaned name that does not name a file inside its folder: "", "." and ".." name
// the folder or its parent, and a NUL byte would cut the name short.
host::Status check_file_name(std::string_view cleaned_name);

} // namespace brelloc
