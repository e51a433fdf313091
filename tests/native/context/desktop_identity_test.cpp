/*
 * Checks that the desktop entry and the metainfo file name the program the same way the built
 * context does. Both files are read whole from the paths given by the DESKTOP_ENTRY and METAINFO
 * macros.
 */
#include "context_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened yields an empty string, so the checks below fail instead of
// throwing.
std::string read_text(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Matches whole lines only. getline drops the newline but keeps any carriage return, so a file
// with CRLF line endings would match no line.
bool has_line(const std::string& text, const std::string& line) {
    std::istringstream lines(text);
    for (std::string each; std::getline(lines, each);) {
        if (each == line) {
            return true;
        }
    }
    return false;
}

// The desktop entry and the metainfo name the program as its configuration does.
TEST(DesktopIdentity, MatchesTheConfiguration) {
    const auto& configuration = built_context().configuration;
    const auto desktop = read_text(DESKTOP_ENTRY);
    EXPECT_TRUE(has_line(desktop, "Name=" + configuration.product_name));
    EXPECT_TRUE(has_line(desktop, "Icon=" + configuration.identifier));
    const std::string program(built_context().package.package_name);
    EXPECT_TRUE(has_line(desktop, "Exec=" + program));
    // GTK names the window's WM_CLASS instance after the program.
    EXPECT_TRUE(has_line(desktop, "StartupWMClass=" + program));

    // Metainfo elements are found as substrings anywhere in the file. The release check stops
    // after the version's closing quote, so other attributes may follow it.
    const auto metainfo = read_text(METAINFO);
    for (const auto& element :
         {"<id>" + configuration.identifier + "</id>",
          "<name>" + configuration.product_name + "</name>",
          "<launchable type=\"desktop-id\">" + configuration.identifier + ".desktop</launchable>",
          "<icon type=\"stock\">" + configuration.identifier + "</icon>",
          "<release version=\"" + configuration.version + "\""}) {
        EXPECT_NE(metainfo.find(element), std::string::npos) << element;
    }
}

} // namespace
