#pragma once

#include "host/assets.hpp"

namespace brelloc {

// The page files of dist/ and the built font, built into the executable.
host::AssetTable page_asset_table();

} // namespace brelloc
