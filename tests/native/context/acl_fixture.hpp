#pragma once

#include "context_fixture.hpp"

#include <map>
#include <string>
#include <vector>

inline const std::map<std::string, host::PermissionManifest>& built_manifests() {
    return built_context().access_control.manifests();
}

inline const host::PermissionManifest& built_manifest(const std::string& module) {
    return built_manifests().at(module);
}

// A permission's allow scope as the "path" patterns of its entries, in order.
inline std::vector<host::ScopeValue> path_scope(const std::vector<std::string>& patterns) {
    std::vector<host::ScopeValue> scope;
    for (const auto& pattern : patterns) {
        scope.push_back(host::ScopeValue{{"path", pattern}});
    }
    return scope;
}
