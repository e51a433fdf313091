#pragma once

#include <optional>
#include <string>
#include <vector>

// One module's permission manifest with every permission and set written out.
struct PermissionEntry {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<std::string>> allow_scope_paths;
};

struct SetEntry {
    std::string identifier;
    std::vector<std::string> members;
};

struct ManifestEntry {
    std::string module;
    std::vector<std::string> default_members;
    std::vector<PermissionEntry> permissions; // ascending by identifier
    std::vector<SetEntry> sets;               // ascending by identifier
};
