#include "page_message.hpp"

#include "hex.hpp"

namespace host {

namespace {

// The UTF-16 unit of the \uXXXX escape at `at`, or -1.
int escaped_unit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        int digit = hex_digit(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// JSON.stringify writes a lone UTF-16 surrogate as an escape that no UTF-8 text can hold, so
// the JSON reader refuses the whole message and the call would never be answered. Each such
// escape becomes U+FFFD instead, as text that is not UTF-8 does in the answers.
std::string replace_lone_surrogates(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const int unit = escaped_unit(text, i);
        const int next = escaped_unit(text, i + 6);
        if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            out.append(text.substr(i, 12));
            i += 11;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += "\\ufffd";
            i += 5;
        } else {
            out.append(text.substr(i, 2));
            ++i;
        }
    }
    return out;
}

}  // namespace

nlohmann::json parse_message(std::string_view text) {
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded()) {
        message = nlohmann::json::parse(replace_lone_surrogates(text), nullptr, false);
    }
    return message;
}

} // namespace host
