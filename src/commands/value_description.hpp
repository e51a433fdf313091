#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace brelloc {

// What a value of the wrong type is called in an argument failure: "integer `1`",
// "string \"true\"", "floating point `1.5`", "boolean `true`", "unit value" for null,
// "sequence" for an array and "map" for an object.
std::string describe_value(const nlohmann::json& value);

} // namespace brelloc
