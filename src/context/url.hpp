#pragma once

#include "host/context.hpp"

#include <string_view>

namespace brelloc {

// Parses an absolute "scheme://host[:port][/path]" address. Scheme and host are lower-cased
// and an empty path becomes "/"; user names, queries and fragments are refused. Throws
// std::invalid_argument on anything it does not accept.
host::Url parse_url(std::string_view text);

} // namespace brelloc
