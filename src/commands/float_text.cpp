/*
 * Formats doubles from their shortest round-trip digits: shortest_decimal splits the scientific
 * output of std::to_chars into a digit string and a decimal point position, and both formatters
 * place that point by padding with zeros or, for JSON only, by switching to an exponent.
 */
#include "commands/float_text.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace brelloc {

namespace {

// |value| = 0.DIGITS x 10^point, with the fewest digits that round-trip.
struct ShortestDecimal {
    std::string digits;
    int point = 0;
};

// Scientific to_chars without a precision gives the shortest round-trip form: 1234.5 prints as
// "1.2345e+03", giving digits "12345" and point 4.
ShortestDecimal shortest_decimal(double magnitude) {
    char buffer[32];
    auto end =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    auto e = text.find('e');
    ShortestDecimal decimal;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            decimal.digits.push_back(c);
        }
    }
    auto exponent_text = text.substr(e + 1);
    // std::from_chars does not accept a leading '+', so it is dropped here.
    if (exponent_text.front() == '+') {
        exponent_text.remove_prefix(1);
    }
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    decimal.point = exponent + 1;
    return decimal;
}

} // namespace

std::string json_float_text(double value) {
    std::string text = std::signbit(value) ? "-" : "";
    if (value == 0) {
        return text + "0.0";
    }
    auto [digits, point] = shortest_decimal(std::fabs(value));
    const int length = static_cast<int>(digits.size());
    // Cases by point: 100 (digits "1", point 3) gives "100.0"; 1234.5 gives "1234.5"; 0.001 (point
    // -2) gives "0.001"; 1e16 (point 17) and 1e-6 (point -5) fall through to the exponent form.
    if (point >= length && point <= 16) {
        text += digits + std::string(static_cast<std::size_t>(point - length), '0') + ".0";
    } else if (point > 0 && point <= 16) {
        text += digits.substr(0, static_cast<std::size_t>(point)) + "." +
                digits.substr(static_cast<std::size_t>(point));
    } else if (point > -5 && point <= 0) {
        text += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else {
        // Appended, as "." + std::string&& draws a false -Wrestrict from GCC 12.
        text += digits.front();
        if (length > 1) {
            text.append(".").append(digits, 1);
        }
        // The exponent of the d.ddd form is point - 1: 1.5e20 has digits "15", point 21 and prints
        // as "1.5e20".
        text.append("e").append(std::to_string(point - 1));
    }
    return text;
}

std::string plain_float_text(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) {
        return text + "inf";
    }
    if (value == 0) {
        return text + "0.0";
    }
    auto [digits, point] = shortest_decimal(std::fabs(value));
    const int length = static_cast<int>(digits.size());
    // No exponent at any size, so 1e300 prints as "1" followed by 300 zeros and ".0".
    if (point >= length) {
        text += digits + std::string(static_cast<std::size_t>(point - length), '0') + ".0";
    } else if (point > 0) {
        text += digits.substr(0, static_cast<std::size_t>(point)) + "." +
                digits.substr(static_cast<std::size_t>(point));
    } else {
        text += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    }
    return text;
}

} // namespace brelloc
