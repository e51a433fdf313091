#pragma once

#include "host/expected.hpp"

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brelloc {

// Reads exactly one JSON value (RFC 8259), optionally surrounded by spaces, tabs, line feeds
// and carriage returns. Positive integers that fit become unsigned, negative ones signed,
// everything else with a fraction or an exponent a double. Arrays and objects nest at most
// 127 deep. Failures read "{message} at line {line} column {column}", the column counting
// bytes from 1 and 0 for the start of a line.
host::Expected<nlohmann::json> parse_json(std::string_view text);

// Two-space pretty printing with the members in byte order of their keys, only '"', '\' and
// control characters escaped, and no line break at the end. Fails only on a value that JSON
// cannot hold (a string that is not UTF-8, binary data) or that is nested more deeply than
// parse_json reads.
host::Expected<std::string> format_json(const nlohmann::json& value);

} // namespace brelloc
