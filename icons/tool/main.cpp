// Draws the application picture and writes every image file the program and its installers
// use into one folder.
//
// usage: draw_icons OUTPUT_FOLDER

#include "icon_containers.hpp"
#include "picture.hpp"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// A failed open leaves the stream failed, and so does a failed write, so the check after flush
// catches both; the file is truncated if it exists.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT_FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        // Makes missing parent folders too, and does nothing when the folder exists.
        std::filesystem::create_directories(folder);

        const auto picture = draw_picture();
        // Both smaller images are scaled down from the 256-pixel design picture.
        const auto small = scale_picture(picture.get(), 32);
        const auto medium = scale_picture(picture.get(), 128);
        // The order matters: pngs[2] must stay the 256-pixel image for icon.png, and every size
        // here must be one that icns_file accepts.
        const std::vector<PngImage> pngs = {
            {32, png_bytes(small.get())},
            {128, png_bytes(medium.get())},
            {256, png_bytes(picture.get())},
        };

        // rgba_pixels throws on any pixel that is not opaque, which ends the run before the PNG
        // and container files are written.
        write_file(folder / "32x32.rgba", rgba_pixels(small.get()));
        write_file(folder / "256x256.rgba", rgba_pixels(picture.get()));
        rgba_pixels(medium.get()); // the 128-pixel image must be opaque too
        for (const auto& image : pngs) {
            const auto side = std::to_string(image.size);
            write_file(folder / (side + "x" + side + ".png"), image.png);
        }
        write_file(folder / "icon.png", pngs[2].png);
        // The ico and icns files carry all three PNGs.
        write_file(folder / "icon.ico", ico_file(pngs));
        write_file(folder / "icon.icns", icns_file(pngs));
    } catch (const std::exception& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
