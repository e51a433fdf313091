#pragma once

#include "host/acl.hpp"

#include <map>
#include <string>

namespace brelloc {

// The permission manifests of the host's modules and plugins, keyed by module name.
std::map<std::string, host::PermissionManifest> build_permission_manifests();

} // namespace brelloc
