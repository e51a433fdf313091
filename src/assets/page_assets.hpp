#pragma once

#include "host/assets.hpp"

// The page files of dist/, built into the executable.
host::AssetTable page_asset_table();
