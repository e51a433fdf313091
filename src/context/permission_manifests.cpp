/*
 * Converts the static permission records in permission_data into the host's manifest map, keyed by
 * module name. Each manifest gets a "default" set, its permissions with allowed and denied
 * commands and optional path scopes, and its named sets. Every text is copied into an owned
 * string, so the result does not refer back to the static records.
 */
#include "context/permission_manifests.hpp"

#include "config/permission_data.hpp"

#include <utility>
#include <vector>

namespace brelloc {

namespace {

// Copies each text into a std::string of its own.
std::vector<std::string> owned(permission_data::Texts texts) {
    return {texts.begin(), texts.end()};
}

host::Permission permission(const permission_data::PermissionRecord& record) {
    host::Permission permission;
    permission.identifier = record.identifier;
    permission.allowed_commands = owned(record.allowed_commands);
    permission.denied_commands = owned(record.denied_commands);
    // A record without scope paths leaves allow_scope unset. A record with an empty list gets a
    // scope that is set but empty.
    if (record.allow_scope_paths) {
        auto& scope = permission.allow_scope.emplace();
        scope.reserve(record.allow_scope_paths->size());
        for (auto path : *record.allow_scope_paths) {
            // Each path becomes its own scope value holding the single key "path".
            scope.push_back(host::ScopeValue{{"path", std::string(path)}});
        }
    }
    return permission;
}

host::PermissionManifest manifest(const permission_data::ManifestRecord& record) {
    host::PermissionManifest manifest;
    manifest.default_set = host::PermissionSet{"default", "", owned(record.default_members)};
    // The records come in key order, so each one goes in at the end.
    for (const auto& each : record.permissions) {
        manifest.permissions.emplace_hint(manifest.permissions.end(), each.identifier,
                                          permission(each));
    }
    for (const auto& each : record.sets) {
        manifest.permission_sets.emplace_hint(
            manifest.permission_sets.end(), each.identifier,
            host::PermissionSet{std::string(each.identifier), "", owned(each.members)});
    }
    return manifest;
}

} // namespace

std::map<std::string, host::PermissionManifest> build_permission_manifests() {
    std::map<std::string, host::PermissionManifest> manifests;
    for (const auto& record : permission_data::manifests) {
        // With std::map, if two records share a module name, the first is kept. The end hint only
        // speeds insertion when the records come in key order.
        manifests.emplace_hint(manifests.end(), record.module, manifest(record));
    }
    return manifests;
}

} // namespace brelloc
