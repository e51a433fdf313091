// Turns the permission documents into the constant tables from which the permission manifests
// of the application context are built.
//
// usage: generate_permission_data OUT.hpp DOCUMENT.json...

#include "permission_document.hpp"
#include "permission_header_writer.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

// Exits with 2 on wrong usage, with 1 on the first document that cannot be read or parsed
// (prefixed by its path) or on a failure to write, and with 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " OUT.hpp DOCUMENT.json...\n";
        return 2;
    }
    std::vector<ManifestEntry> manifests;
    // Documents start at argv[2] because argv[1] is the output path.
    for (int i = 2; i < argc; ++i) {
        try {
            std::ifstream input(argv[i], std::ios::binary);
            if (!input) {
                throw std::runtime_error("cannot read the file");
            }
            manifests.push_back(read_permission_document(nlohmann::json::parse(input), "document"));
        } catch (const std::exception& error) {
            std::cerr << argv[i] << ": " << error.what() << "\n";
            return 1;
        }
    }
    try {
        // The header is built in memory first, so a duplicate module name fails before the output
        // file is opened or truncated.
        std::ostringstream header;
        write_permission_header(header, std::move(manifests));
        std::ofstream file(argv[1], std::ios::binary);
        file << header.str();
        // Flushing reports write errors, including a file that could not be opened.
        if (!file.flush()) {
            throw std::runtime_error(std::string("cannot write ") + argv[1]);
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
