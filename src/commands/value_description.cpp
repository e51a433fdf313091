#include "commands/value_description.hpp"

#include "commands/float_text.hpp"

#include <cstdio>

namespace brelloc {

namespace {

// The string in double quotes with quotes, backslashes and control characters escaped.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\0':
            out += "\\0";
            continue;
        default:
            break;
        }
        unsigned control = c < 0x20 || c == 0x7F ? c : 0;
        // U+0080..U+009F, the C1 controls, are C2 80..C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size()) {
            auto second = static_cast<unsigned char>(text[i + 1]);
            if (second >= 0x80 && second <= 0x9F) {
                control = second;
                ++i;
            }
        }
        if (control) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u{%x}", control);
            out += escape;
        } else {
            // All other bytes, including the bytes of other multi-byte sequences, are copied
            // unchanged.
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

} // namespace

std::string describe_value(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
    case Type::boolean:
        return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_unsigned:
        return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_integer:
        return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_float:
        return "floating point `" + plain_float_text(value.get<double>()) + "`";
    case Type::string:
        return "string " + debug_quoted(value.get_ref<const std::string&>());
    case Type::array:
        // Arrays and objects are described by kind only, never by their elements.
        return "sequence";
    case Type::object:
        return "map";
    case Type::binary:
        return "byte array";
    case Type::null:
    case Type::discarded:
        break;
    }
    // Null and discarded values both fall through to this wording.
    return "unit value";
}

} // namespace brelloc
