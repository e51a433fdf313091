#pragma once

#include "host/command.hpp"
#include "host/expected.hpp"

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brelloc {

// One named argument of a command's payload, converted to the type the command takes.
// Failures read "invalid args `{key}` for command `{command}`: ..." and name what was wrong:
// a bytes payload, a missing key (also when the payload is not an object) or the wrong type.
// A JSON argument is any value, null included, and points into the payload.
host::Expected<const nlohmann::json*> json_argument(const host::InvokePayload& payload,
                                             std::string_view command, std::string_view key);
host::Expected<std::string> string_argument(const host::InvokePayload& payload,
                                            std::string_view command, std::string_view key);
host::Expected<bool> bool_argument(const host::InvokePayload& payload, std::string_view command,
                                   std::string_view key);

} // namespace brelloc
