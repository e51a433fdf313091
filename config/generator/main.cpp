// Turns the application configuration document into the C++ constants that the application
// context is built from, and into the Windows resource script of the executable.
//
// usage: generate_app_config CONFIG.json OUT.hpp OUT.rc ICON.ico MANIFEST

#include "header_writer.hpp"
#include "resource_writer.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary);
    file << content;
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: " << argv[0] << " CONFIG.json OUT.hpp OUT.rc ICON.ico MANIFEST\n";
        return 2;
    }
    try {
        std::ifstream input(argv[1], std::ios::binary);
        if (!input) {
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        }
        const auto document = nlohmann::json::parse(input);

        std::ostringstream header;
        write_configuration_header(header, document);
        std::ostringstream script;
        write_resource_script(script, document, argv[4], argv[5]);

        write_file(argv[2], header.str());
        write_file(argv[3], script.str());
    } catch (const std::exception& error) {
        std::cerr << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
