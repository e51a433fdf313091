#include "resource_writer.hpp"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

namespace {

using nlohmann::json;

// A resource-script string: quotes are doubled, nothing else is special.
std::string rc_string(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string text(const json& value, const std::string& where) {
    if (!value.is_string()) {
        throw std::runtime_error(where + ": expected a text");
    }
    return value.get<std::string>();
}

// "1.2.3" (with anything after the patch number ignored) as "1,2,3,0".
std::string version_quad(const std::string& version) {
    std::array<unsigned, 3> parts{};
    const char* next = version.data();
    const char* end = version.data() + version.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (next == end || *next != '.') {
                throw std::runtime_error("version: expected major.minor.patch");
            }
            ++next;
        }
        auto [stop, error] = std::from_chars(next, end, parts[i]);
        if (error != std::errc() || parts[i] > 0xffff) {
            throw std::runtime_error("version: each part must be a number up to 65535");
        }
        next = stop;
    }
    return std::to_string(parts[0]) + "," + std::to_string(parts[1]) + "," +
           std::to_string(parts[2]) + ",0";
}

} // namespace

void write_resource_script(std::ostream& out, const json& document,
                           const std::filesystem::path& icon_file,
                           const std::filesystem::path& manifest_file) {
    const auto product = text(document.at("productName"), "productName");
    const auto version = text(document.at("version"), "version");
    const auto company = text(document.at("packaging").at("publisher"), "packaging.publisher");
    const auto quad = version_quad(version);

    out << "// Generated from the application configuration document; do not edit.\n"
        << "#pragma code_page(65001)\n"
        << "LANGUAGE 0x09, 0x01\n\n"
        << "1 VERSIONINFO\n"
        << "FILEVERSION " << quad << "\n"
        << "PRODUCTVERSION " << quad << "\n"
        << "FILEFLAGSMASK 0x3f\n"
        << "FILEFLAGS 0x0\n"
        << "FILEOS 0x40004\n"
        << "FILETYPE 0x1\n"
        << "FILESUBTYPE 0x0\n"
        << "BEGIN\n"
        << "    BLOCK \"StringFileInfo\"\n"
        << "    BEGIN\n"
        << "        BLOCK \"000004b0\"\n"
        << "        BEGIN\n"
        << "            VALUE \"CompanyName\", " << rc_string(company) << "\n"
        << "            VALUE \"FileDescription\", " << rc_string(product) << "\n"
        << "            VALUE \"FileVersion\", " << rc_string(version) << "\n"
        << "            VALUE \"ProductName\", " << rc_string(product) << "\n"
        << "            VALUE \"ProductVersion\", " << rc_string(version) << "\n"
        << "        END\n"
        << "    END\n"
        << "    BLOCK \"VarFileInfo\"\n"
        << "    BEGIN\n"
        << "        VALUE \"Translation\", 0x0, 0x04b0\n"
        << "    END\n"
        << "END\n\n"
        << "32512 ICON " << rc_string(icon_file.string()) << "\n\n"
        << "1 24 " << rc_string(manifest_file.string()) << "\n";
}
