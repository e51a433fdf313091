#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

// Scope values are plain JSON: null, boolean, number, text, list or map (keys kept sorted).
using ScopeValue = nlohmann::json;

struct Permission {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<ScopeValue>> allow_scope;
    std::optional<std::vector<ScopeValue>> deny_scope;
    std::optional<std::vector<std::string>> platforms;
    std::optional<std::uint64_t> version;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> members;
};

struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, Permission> permissions;
    std::map<std::string, PermissionSet> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
};

// Where a request came from, as the bridge sees it.
struct RequestOrigin {
    bool local = true;
    std::string remote_url;
};

struct GrantEntry {
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    bool local = true;
    std::vector<std::string> remote_urls;
};

struct GrantedAccess {
    std::map<std::string, std::vector<GrantEntry>> allowed_commands;
    std::map<std::string, std::vector<GrantEntry>> denied_commands;
    std::map<std::uint64_t, std::vector<ScopeValue>> command_scopes;
    std::map<std::string, std::vector<ScopeValue>> global_scopes;
    bool app_permissions = false;
};

// The judge of page commands: the module manifests and what is granted.
class AccessControlSet {
  public:
    AccessControlSet() = default;
    AccessControlSet(std::map<std::string, PermissionManifest> manifests, GrantedAccess granted)
        : manifests_(std::move(manifests)), granted_(std::move(granted)) {}

    const std::map<std::string, PermissionManifest>& manifests() const { return manifests_; }
    const GrantedAccess& granted() const { return granted_; }

    // The grant entries that hold for this request, or none.
    std::optional<std::vector<GrantEntry>> resolve_access(std::string_view command,
                                                          std::string_view window,
                                                          std::string_view webview,
                                                          const RequestOrigin& origin) const;

  private:
    std::map<std::string, PermissionManifest> manifests_;
    GrantedAccess granted_;
};

} // namespace host
