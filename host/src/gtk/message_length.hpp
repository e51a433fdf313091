#pragma once

#include <jsc/jsc.h>

namespace host {

// Whether a text the page posted is longer than the bridge reads (`message_limit`) as UTF-8,
// told without copying the text.
bool exceeds_message_limit(JSCValue* text);

} // namespace host
