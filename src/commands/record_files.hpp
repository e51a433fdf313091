#pragma once

#include "host/app.hpp"
#include "host/expected.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brelloc {

// The roaming data folder named by the application identifier, created with its parents.
host::Expected<std::filesystem::path> app_data_folder(const host::AppHandle& app);

// The JSON value of the named file of the data folder, or nothing when there is no such file.
host::Expected<std::optional<nlohmann::json>> read_json_file(const host::AppHandle& app,
                                                             std::string_view name);

// Replaces the named file of the data folder with the value as pretty-printed JSON.
host::Status write_json_file(const host::AppHandle& app, std::string_view name,
                             const nlohmann::json& value);

} // namespace brelloc
