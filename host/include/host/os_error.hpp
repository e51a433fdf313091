#pragma once

#include <string>

namespace host {

// "No such file or directory (os error 2)": the system's message, then the errno. Every
// operating-system failure the host or the application reports is worded by this.
std::string os_error_text(int error_number);

} // namespace host
