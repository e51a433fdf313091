#pragma once

#include <nlohmann/json.hpp>

#include <ostream>

// Writes the configuration document as C++ constants and record-making functions in
// namespace app_config.
void write_configuration_header(std::ostream& out, const nlohmann::json& document);
