/*
 * Turns a JSON value into pretty-printed text, with two spaces of indent per nesting level and one
 * element or "key": value pair per line. format_json starts write_value at level 0. write_value
 * recurses into arrays and objects and sends every string and key through write_string. Anything
 * that cannot be written throws FormatFailure, which only format_json catches, turning it into a
 * failure result. Non-finite floats are written as null.
 */
#include "commands/float_text.hpp"
#include "commands/json_text.hpp"
#include "host/utf8.hpp"

#include <cmath>

namespace brelloc {

namespace {

// Carries the failure message out of any depth of recursion to format_json.
struct FormatFailure {
    std::string text;
};

void write_string(std::string_view text, std::string& out) {
    // The whole string is checked before anything is written, so a rejected string adds no opening
    // quote.
    if (!host::is_valid_utf8(text)) {
        throw FormatFailure{"string is not valid UTF-8"};
    }
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void write_indent(int level, std::string& out) {
    // Two spaces per level, so level 3 gives six spaces.
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

// The reader's limit: a file nested more deeply could not be loaded again.
constexpr int max_depth = 128;

void write_value(const nlohmann::json& value, int level, std::string& out) {
    using Type = nlohmann::json::value_t;
    // The root is level 0, so arrays and objects may sit at levels 0 to 126. One at level 127
    // throws, since 127 + 1 >= 128. Scalars are written at any level.
    if (level + 1 >= max_depth && value.is_structured()) {
        throw FormatFailure{"recursion limit exceeded"};
    }
    switch (value.type()) {
    case Type::null:
        out += "null";
        break;
    case Type::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Type::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        break;
    case Type::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        break;
    case Type::number_float: {
        double number = value.get<double>();
        // NaN and the infinities have no JSON form and come out as null, so reading the file back
        // gives null rather than the number.
        out += std::isfinite(number) ? json_float_text(number) : "null";
        break;
    }
    case Type::string:
        write_string(value.get_ref<const std::string&>(), out);
        break;
    case Type::array: {
        // An empty container stays on one line as [] or {}, with no newline inside.
        if (value.empty()) {
            out += "[]";
            break;
        }
        out.push_back('[');
        bool first = true;
        for (const auto& element : value) {
            // Each element starts on a new line one level deeper, and the comma ends the previous
            // element's line.
            out += first ? "\n" : ",\n";
            first = false;
            write_indent(level + 1, out);
            write_value(element, level + 1, out);
        }
        // The closing bracket goes on its own line at the container's own indent.
        out.push_back('\n');
        write_indent(level, out);
        out.push_back(']');
        break;
    }
    case Type::object: {
        if (value.empty()) {
            out += "{}";
            break;
        }
        out.push_back('{');
        bool first = true;
        // The object's map keeps its keys in byte order.
        for (const auto& [key, member] : value.items()) {
            out += first ? "\n" : ",\n";
            first = false;
            write_indent(level + 1, out);
            // Keys get the same UTF-8 check and escaping as string values.
            write_string(key, out);
            out += ": ";
            write_value(member, level + 1, out);
        }
        out.push_back('\n');
        write_indent(level, out);
        out.push_back('}');
        break;
    }
    // Binary and discarded values have no JSON text and fail the whole write.
    case Type::binary:
    case Type::discarded:
        throw FormatFailure{"value cannot be written as JSON"};
    }
}

} // namespace

host::Expected<std::string> format_json(const nlohmann::json& value) {
    std::string out;
    try {
        // Output builds up in out. When a failure is thrown, out is dropped, so a caller never
        // receives a partial document.
        write_value(value, 0, out);
    } catch (FormatFailure& failure) {
        return host::Expected<std::string>::failure(std::move(failure.text));
    }
    return out;
}

} // namespace brelloc
