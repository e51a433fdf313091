#pragma once

#include "host/context.hpp"

#include <string_view>

namespace brelloc {

// Parses "MAJOR.MINOR.PATCH[-PRE.RELEASE][+BUILD.METADATA]" as Semantic Versioning 2.0.0
// defines it. Throws std::invalid_argument on anything else.
host::SemanticVersion parse_semantic_version(std::string_view text);

} // namespace brelloc
