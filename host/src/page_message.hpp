#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace host {

// A message posted by the page, read as JSON; discarded when it is not JSON at all.
nlohmann::json parse_message(std::string_view text);

} // namespace host
