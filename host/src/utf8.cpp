/*
 * Checks and repairs UTF-8 one sequence at a time. sequence_at classifies the sequence at an index
 * by its lead byte and checks each continuation byte against its range. is_valid_utf8 stops at the
 * first ill-formed sequence. to_valid_utf8 copies good sequences and writes one U+FFFD for each
 * ill-formed prefix, skipping exactly that prefix.
 */
#include "host/utf8.hpp"

namespace host {

namespace {

struct Sequence {
    std::size_t length;
    bool valid;
};

// The well-formed byte sequences of the Unicode standard (Table 3-7); an ill-formed one
// reports the length of its maximal prefix that could still have begun a character.
Sequence sequence_at(std::string_view text, std::size_t start) {
    auto lead = static_cast<unsigned char>(text[start]);
    if (lead < 0x80) {
        return {1, true};
    }
    std::size_t continuations = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        // These narrowed ranges for the second byte rule out overlong forms (E0, F0), surrogates
        // (ED) and code points past U+10FFFF (F4).
        second_low = lead == 0xE0 ? 0xA0 : 0x80;
        second_high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        second_low = lead == 0xF0 ? 0x90 : 0x80;
        second_high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // C0, C1, F5 to FF and lone continuation bytes each count as one invalid byte.
        return {1, false};
    }
    std::size_t length = 1;
    for (std::size_t k = 1; k <= continuations; ++k) {
        if (start + k >= text.size()) {
            return {length, false};
        }
        auto byte = static_cast<unsigned char>(text[start + k]);
        unsigned char low = k == 1 ? second_low : 0x80;
        unsigned char high = k == 1 ? second_high : 0xBF;
        if (byte < low || byte > high) {
            // The bad byte is not consumed: E2 28 gives length 1, so 28 is read next as a
            // character of its own.
            return {length, false};
        }
        ++length;
    }
    return {length, true};
}

} // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto sequence = sequence_at(text, i);
        if (!sequence.valid) {
            return false;
        }
        i += sequence.length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto sequence = sequence_at(text, i);
        if (sequence.valid) {
            valid.append(text.substr(i, sequence.length));
        } else {
            valid.append("\xEF\xBF\xBD");
        }
        i += sequence.length;
    }
    return valid;
}

} // namespace host
