#pragma once

#include "permission_model.hpp"

#include <ostream>
#include <vector>

// Writes the manifests as constant tables in namespace permission_data, in ascending order of
// module name. Fails with std::runtime_error when two manifests share a module name.
void write_permission_header(std::ostream& out, std::vector<ManifestEntry> manifests);
