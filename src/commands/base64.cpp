/*
 * Decodes strict Base64 in two passes: each group of four before the last goes straight through a
 * byte-to-value table, then the final one to four bytes are checked for padding place, total
 * length and zero leftover bits before their one to three bytes are appended. The output is sized
 * for the worst case up front and trimmed to what was written.
 */
#include "commands/base64.hpp"

#include <array>
#include <string>

namespace brelloc {

namespace {

// Alphabet values are 0..63, so only this entry has bit 0x80 set, which the group check tests.
constexpr std::uint8_t invalid = 0xFF;

// Every entry starts invalid and each alphabet character gets its index, so 'A' is 0, '/' is 63
// and '=' stays invalid.
constexpr std::array<std::uint8_t, 256> make_symbol_values() {
    std::array<std::uint8_t, 256> values{};
    values.fill(invalid);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return values;
}

constexpr auto symbol_values = make_symbol_values();

using Decoded = host::Expected<std::vector<std::uint8_t>>;

Decoded invalid_symbol(unsigned char byte, std::size_t offset) {
    return Decoded::failure("Invalid symbol " + std::to_string(byte) + ", offset " +
                            std::to_string(offset) + ".");
}

// Called only for a group known to hold an invalid byte, so the scan stops inside that group.
Decoded first_invalid_symbol(std::string_view text, std::size_t from) {
    while (symbol_values[static_cast<unsigned char>(text[from])] != invalid) {
        ++from;
    }
    return invalid_symbol(static_cast<unsigned char>(text[from]), from);
}

} // namespace

Decoded decode_base64(std::string_view text) {
    const std::size_t length = text.size();
    // Every group of four but the last is free of padding; the last, possibly short one is
    // checked on its own below.
    const std::size_t last_group = length == 0 ? 0 : (length - 1) / 4 * 4;

    // For 8 input bytes last_group is 4, giving 3 bytes for the full group plus 3 for the last.
    std::vector<std::uint8_t> bytes(last_group / 4 * 3 + 3);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* out = bytes.data();
    for (std::size_t i = 0; i < last_group; i += 4) {
        std::uint32_t a = symbol_values[in[i]];
        std::uint32_t b = symbol_values[in[i + 1]];
        std::uint32_t c = symbol_values[in[i + 2]];
        std::uint32_t d = symbol_values[in[i + 3]];
        if ((a | b | c | d) & 0x80) {
            return first_invalid_symbol(text, i);
        }
        std::uint32_t group = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<std::uint8_t>(group >> 16);
        out[1] = static_cast<std::uint8_t>(group >> 8);
        out[2] = static_cast<std::uint8_t>(group);
        out += 3;
    }

    std::uint32_t group = 0;
    std::size_t symbols = 0;
    std::size_t padding = 0;
    std::size_t first_padding = 0;
    for (std::size_t i = last_group; i < length; ++i) {
        if (in[i] == '=') {
            // Padding may only take the third and fourth places of the last group.
            if (i - last_group < 2) {
                return invalid_symbol(in[i], i);
            }
            if (padding++ == 0) {
                first_padding = i;
            }
            continue;
        }
        if (padding > 0) {
            return invalid_symbol('=', first_padding);
        }
        std::uint32_t value = symbol_values[in[i]];
        if (value == invalid) {
            return invalid_symbol(in[i], i);
        }
        group |= value << (18 - 6 * symbols);
        ++symbols;
    }
    if (length > 0 && symbols < 2) {
        return Decoded::failure("Invalid input length: " + std::to_string(length));
    }
    // The last group holds at most four bytes, so this demands exactly four: "AQ" or "AQ=" fails.
    if ((symbols + padding) % 4 != 0) {
        return Decoded::failure("Invalid padding");
    }
    const std::size_t tail_bytes = symbols * 6 / 8;
    // Bits below the decoded bytes must be zero: "AQ==" leaves only bit 16 and gives 0x01, while
    // "AR==" also sets bit 12 and fails.
    const std::uint32_t unused_bits = 0xFFFFFFu >> (tail_bytes * 8);
    if (group & unused_bits) {
        const std::size_t last = last_group + symbols - 1;
        return Decoded::failure("Invalid last symbol " + std::to_string(in[last]) + ", offset " +
                                std::to_string(last) + ".");
    }
    for (std::size_t k = 0; k < tail_bytes; ++k) {
        *out++ = static_cast<std::uint8_t>(group >> (16 - 8 * k));
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

} // namespace brelloc
