#pragma once

#include "host/asset_reader.hpp"

#include <gio/gio.h>

namespace host {

// A stream that decodes an embedded file as it is read. Reads are quick: the reader has
// filled the decoder's window when it peeked at the file (for the font, all of it, on the
// worker thread that looked it up), so a read mostly copies out of that window.
GInputStream* asset_stream_new(AssetReader reader);

} // namespace host
