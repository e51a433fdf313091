#pragma once

#include <string>
#include <string_view>

namespace host {

bool is_valid_utf8(std::string_view text);

// Each maximal ill-formed subsequence becomes U+FFFD, as lossy UTF-8 decoders do.
std::string to_valid_utf8(std::string_view text);

} // namespace host
