#include "context/images.hpp"

#include <cstdint>
#include <span>

namespace brelloc {

// The raw RGBA files are assembled straight into read-only data. The assembler stops the
// build if a file does not have exactly the size of its image.
#define EMBED_RGBA(symbol, file, bytes)                                                            \
    ".pushsection .rodata\n"                                                                       \
    ".balign 16\n"                                                                                 \
    ".globl " #symbol "\n" #symbol ":\n"                                                           \
    ".incbin \"" file "\"\n"                                                                       \
    ".if . - " #symbol " - " #bytes "\n"                                                           \
    ".error \"" file " does not hold " #bytes " bytes\"\n"                                         \
    ".endif\n"                                                                                     \
    ".popsection\n"

asm(EMBED_RGBA(app_window_image_rgba, WINDOW_IMAGE_RGBA, 4096));
asm(EMBED_RGBA(app_tray_image_rgba, TRAY_IMAGE_RGBA, 262144));

extern "C" const std::uint8_t app_window_image_rgba[32 * 32 * 4];
extern "C" const std::uint8_t app_tray_image_rgba[256 * 256 * 4];

host::Image window_image() {
    return {std::span(app_window_image_rgba), 32, 32};
}
host::Image tray_image() {
    return {std::span(app_tray_image_rgba), 256, 256};
}

} // namespace brelloc
