#pragma once

#include <source_location>
#include <string>

namespace brelloc {

// Reports a fatal start-up failure of the main thread and ends the process with 101.
[[noreturn]] void fail_startup(const std::string& message,
                               std::source_location where = std::source_location::current());

} // namespace brelloc
