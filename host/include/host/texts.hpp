#pragma once

#include <string>

namespace host {

// What the host itself says to the user. The application gives them in its own language;
// these are the host's own words for an application that gives none.
struct HostTexts {
    // A page download that could not be saved: the message, in which "{name}" stands for
    // the file's name, and the button that closes it.
    std::string download_failed = "{name} could not be saved.";
    std::string close = "Close";
};

} // namespace host
