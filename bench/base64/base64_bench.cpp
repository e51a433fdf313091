// Decodes a 2 MiB Base64 payload (the size of a large certificate data URL) with our strict
// decoder and with GLib's g_base64_decode, and prints the median time of each.
#include "commands/base64.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Length of the Base64 text in characters. 2,097,152 divides by 4, so it encodes 1,572,864 raw
// bytes with no '=' padding.
constexpr std::size_t payload_length = 2 * 1024 * 1024;
// Odd, so the median is one real sample: index 15 of the 31 sorted times.
constexpr int runs = 31;

// Each call is timed on its own, and the median keeps a few slow runs from moving the result.
template <class Decode> double median_ms(Decode decode) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        decode();
        auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[runs / 2];
}

} // namespace

int main() {
    // Three bytes per four characters, so the encoded payload is exactly payload_length characters
    // long.
    std::vector<std::uint8_t> bytes(payload_length / 4 * 3);
    // Fixed seed, so every run decodes the same payload; the cast keeps the low 8 bits of each
    // 32-bit draw.
    std::mt19937 random(1);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    g_autofree gchar* payload = g_base64_encode(bytes.data(), bytes.size());

    auto ours = brelloc::decode_base64(payload);
    gsize glib_length = 0;
    g_autofree guchar* theirs = g_base64_decode(payload, &glib_length);
    // Both decoders must reproduce the bytes before any timing, so a wrong decoder cannot post a
    // fast time.
    if (!ours.ok() || ours.value() != bytes || glib_length != bytes.size() ||
        std::memcmp(theirs, bytes.data(), bytes.size()) != 0) {
        std::fprintf(stderr, "the decoders disagree\n");
        return 1;
    }

    // Aborts on failure, so an early rejection cannot pass as a fast decode.
    double ours_ms = median_ms([&] {
        auto decoded = brelloc::decode_base64(payload);
        if (!decoded.ok()) {
            std::abort();
        }
    });
    double glib_ms = median_ms([&] {
        gsize length = 0;
        // The free is inside the timed call, as the destruction of our result is at the end of our
        // lambda.
        g_free(g_base64_decode(payload, &length));
    });
    std::printf("payload: %zu bytes of Base64, median of %d runs\n", std::strlen(payload), runs);
    std::printf("ours:            %.3f ms\n", ours_ms);
    std::printf("g_base64_decode: %.3f ms\n", glib_ms);
    std::printf("ratio (glib / ours): %.2f\n", glib_ms / ours_ms);
    return 0;
}
