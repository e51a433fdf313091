// The strict decoder accepts exactly the standard encodings: whatever it decodes encodes back
// to the same text, and every encoding of some bytes decodes back to those bytes.
#include "commands/base64.hpp"

#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool is_known_failure(const std::string& text) {
    return text.rfind("Invalid symbol ", 0) == 0 || text.rfind("Invalid last symbol ", 0) == 0 ||
           text.rfind("Invalid input length: ", 0) == 0 || text == "Invalid padding";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = brelloc::decode_base64(text);
    if (decoded.ok()) {
        const auto& bytes = decoded.value();
        g_autofree gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
        require(text == encoded);
    } else {
        require(is_known_failure(decoded.error()));
    }

    g_autofree gchar* encoded = g_base64_encode(data, size);
    auto round_trip = brelloc::decode_base64(encoded);
    require(round_trip.ok() && round_trip.value().size() == size &&
            (size == 0 || std::memcmp(round_trip.value().data(), data, size) == 0));
    return 0;
}
