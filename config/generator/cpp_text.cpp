/*
 * Turns values into C++ source text: strings become quoted literals, and doubles are printed with
 * 17 significant digits so they read back as the same value.
 */
#include "cpp_text.hpp"

#include <cstdio>
#include <sstream>

std::string cpp_string_literal(std::string_view text) {
    std::string literal = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            // Always three octal digits, so the escape cannot swallow a following digit; byte 1
            // then '2' gives "\0012", not "\12". The buffer holds the backslash, three digits and
            // the terminator.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            literal += octal;
        } else {
            literal += static_cast<char>(c);
        }
    }
    return literal + '"';
}

std::string cpp_number(double value) {
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}
