#pragma once

#include "host/expected.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace brelloc {

// Strict RFC 4648 Base64 with the standard alphabet and canonical padding: only the exact
// encoding of some bytes is accepted. Failures name the first fault:
// "Invalid symbol {byte}, offset {offset}.", "Invalid input length: {length}",
// "Invalid padding" or "Invalid last symbol {byte}, offset {offset}.".
host::Expected<std::vector<std::uint8_t>> decode_base64(std::string_view text);

} // namespace brelloc
