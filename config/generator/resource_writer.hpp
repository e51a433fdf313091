#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>

// Writes the Windows resource script of the executable: the version block, the icon group
// from `icon_file` and the application manifest from `manifest_file`.
void write_resource_script(std::ostream& out, const nlohmann::json& document,
                           const std::filesystem::path& icon_file,
                           const std::filesystem::path& manifest_file);
