#pragma once

#include "host/asset_reader.hpp"

#include <gio/gio.h>

namespace host {

// A stream that decodes an embedded file as it is read. It is not pollable, so the default
// asynchronous reads run the decoding on GIO's worker threads, one piece at a time.
GInputStream* asset_stream_new(AssetReader reader);

} // namespace host
