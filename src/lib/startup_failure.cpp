/*
 * Prints the message with the caller's file and line, then ends with status 101 without running
 * exit handlers.
 */
#include "lib/startup_failure.hpp"

#include <cstdio>
#include <cstdlib>

namespace brelloc {

void fail_startup(const std::string& message, std::source_location where) {
    std::fprintf(stderr, "thread 'main' failed at %s:%u:\n%s\n", where.file_name(),
                 static_cast<unsigned>(where.line()), message.c_str());
    std::fflush(stderr);
    std::_Exit(101);
}

} // namespace brelloc
