/*
 * Parses one JSON document by recursive descent into nlohmann::json, throwing ParseFailure at the
 * first fault, which parse_json turns into a failed result. All parsing methods share one cursor,
 * index_, into a borrowed text, plus a depth counter; each parse method is entered at a fixed
 * point, some with their opening byte already taken, and leaves the cursor just past what it read.
 * Error texts carry a line and column computed from the cursor when the failure is built.
 */
#include "commands/json_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <optional>

namespace brelloc {

namespace {

// Thrown inside Reader and caught only by parse_json; carries the finished message.
struct ParseFailure {
    std::string text;
};

// A recursive-descent reader whose failure positions follow the convention of the common
// strict readers: "error" points just past the last byte taken, "peek_error" just past the
// byte looked at.
class Reader {
  public:
    // Borrows the text, which must outlive the Reader.
    explicit Reader(std::string_view text) : text_(text) {}

    nlohmann::json document() {
        auto value = parse_value();
        if (skip_whitespace()) {
            // Points at the first stray byte: for "1 x" the column is 3.
            throw peek_error("trailing characters");
        }
        return value;
    }

  private:
    // Decremented on entry to each array or object and failing when it reaches 0, so 127 levels
    // parse and the 128th fails.
    static constexpr int max_depth = 128;

    std::optional<unsigned char> peek() const {
        if (index_ < text_.size()) {
            return static_cast<unsigned char>(text_[index_]);
        }
        return std::nullopt;
    }
    // Returns 0 at end of text, which none of the digit, '.', 'e' or sign tests accept.
    unsigned char peek_or_null() const { return peek().value_or(0); }
    void eat() { ++index_; }
    std::optional<unsigned char> next() {
        auto c = peek();
        if (c) {
            eat();
        }
        return c;
    }
    std::optional<unsigned char> skip_whitespace() {
        while (auto c = peek()) {
            if (*c != ' ' && *c != '\n' && *c != '\t' && *c != '\r') {
                return c;
            }
            eat();
        }
        return std::nullopt;
    }
    static bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

    // Counts line feeds before index; the column is index minus the line's start, so with index
    // just past a byte it equals that byte's 1-based column, and 0 right after a line feed.
    ParseFailure failure_at(const char* message, std::size_t index) const {
        std::size_t line = 1;
        std::size_t line_start = 0;
        for (std::size_t i = 0; i < index; ++i) {
            if (text_[i] == '\n') {
                ++line;
                line_start = i + 1;
            }
        }
        return {std::string(message) + " at line " + std::to_string(line) + " column " +
                std::to_string(index - line_start)};
    }
    ParseFailure error(const char* message) const { return failure_at(message, index_); }
    ParseFailure peek_error(const char* message) const {
        // Capped at the text size, so at end of input it points just past the last byte.
        return failure_at(message, std::min(index_ + 1, text_.size()));
    }

    nlohmann::json parse_value() {
        auto c = skip_whitespace();
        if (!c) {
            throw peek_error("EOF while parsing a value");
        }
        // Literals, strings and '-' are taken here; a leading digit is left for parse_number, and
        // '[' or '{' is taken by nested after the depth check.
        switch (*c) {
        case 'n':
            eat();
            parse_ident("ull");
            return nullptr;
        case 't':
            eat();
            parse_ident("rue");
            return true;
        case 'f':
            eat();
            parse_ident("alse");
            return false;
        case '-':
            eat();
            return parse_number(false);
        case '"':
            eat();
            return parse_string();
        case '[':
            return nested([this] { return parse_array(); });
        case '{':
            return nested([this] { return parse_object(); });
        default:
            if (is_digit(*c)) {
                return parse_number(true);
            }
            throw peek_error("expected value");
        }
    }

    template <class Parse> nlohmann::json nested(Parse parse) {
        // Not restored on a throw, which ends the whole parse anyway.
        if (--remaining_depth_ == 0) {
            throw peek_error("recursion limit exceeded");
        }
        eat();
        auto value = parse();
        ++remaining_depth_;
        return value;
    }

    void parse_ident(std::string_view rest) {
        for (char expected : rest) {
            auto c = next();
            if (!c) {
                throw error("EOF while parsing a value");
            }
            if (*c != static_cast<unsigned char>(expected)) {
                throw error("expected ident");
            }
        }
    }

    // Finds the separator before the next element, or the end; true when one follows.
    bool next_element(bool& first, char close, const char* expected_separator,
                      const char* eof_message, std::optional<unsigned char>& c) {
        // A leading ',' before the first element is passed on and then fails in parse_value as
        // "expected value"; c may also come back empty after a comma at end of text, which the
        // callers report.
        c = skip_whitespace();
        if (c == static_cast<unsigned char>(close)) {
            return false;
        }
        if (c == ',' && !first) {
            eat();
            c = skip_whitespace();
        } else if (c) {
            if (!first) {
                throw peek_error(expected_separator);
            }
            first = false;
        } else {
            throw peek_error(eof_message);
        }
        if (c == static_cast<unsigned char>(close)) {
            // A ',' directly before the closing bracket, as in "[1,]", fails here.
            throw peek_error("trailing comma");
        }
        return true;
    }

    nlohmann::json parse_array() {
        auto array = nlohmann::json::array();
        bool first = true;
        std::optional<unsigned char> c;
        while (next_element(first, ']', "expected `,` or `]`", "EOF while parsing a list", c)) {
            if (!c) {
                throw peek_error("EOF while parsing a value");
            }
            array.push_back(parse_value());
        }
        // Takes the closing ']' that next_element stopped at.
        eat();
        return array;
    }

    nlohmann::json parse_object() {
        auto object = nlohmann::json::object();
        bool first = true;
        std::optional<unsigned char> c;
        while (next_element(first, '}', "expected `,` or `}`", "EOF while parsing an object", c)) {
            if (!c) {
                throw peek_error("EOF while parsing a value");
            }
            if (*c != '"') {
                throw peek_error("key must be a string");
            }
            eat();
            std::string key = parse_string();
            c = skip_whitespace();
            if (!c) {
                throw peek_error("EOF while parsing an object");
            }
            if (*c != ':') {
                throw peek_error("expected `:`");
            }
            eat();
            // A repeated key replaces the earlier value, so the last one wins.
            object[std::move(key)] = parse_value();
        }
        eat();
        return object;
    }

    // Called with the minus sign, if any, already taken.
    nlohmann::json parse_number(bool positive) {
        // start includes the minus sign so the integer and double conversions see the whole
        // literal.
        const std::size_t start = positive ? index_ : index_ - 1;
        auto c = next();
        if (!c) {
            throw error("EOF while parsing a value");
        }
        // A leading zero may not be followed by another digit: "0" and "0.5" pass, "01" fails.
        if (*c == '0') {
            if (is_digit(peek_or_null())) {
                throw peek_error("invalid number");
            }
        } else if (is_digit(*c)) {
            while (is_digit(peek_or_null())) {
                eat();
            }
        } else {
            throw error("invalid number");
        }
        const std::size_t integer_end = index_;
        bool is_float = false;
        if (peek_or_null() == '.') {
            eat();
            is_float = true;
            if (!is_digit(peek_or_null())) {
                throw peek_error(peek() ? "invalid number" : "EOF while parsing a value");
            }
            while (is_digit(peek_or_null())) {
                eat();
            }
        }
        if (peek_or_null() == 'e' || peek_or_null() == 'E') {
            eat();
            is_float = true;
            if (peek_or_null() == '+' || peek_or_null() == '-') {
                eat();
            }
            auto first_digit = next();
            if (!first_digit) {
                throw error("EOF while parsing a value");
            }
            if (!is_digit(*first_digit)) {
                throw error("invalid number");
            }
            while (is_digit(peek_or_null())) {
                eat();
            }
        }
        if (!is_float) {
            // Integers without fraction or exponent try the exact path first and fall back to a
            // double when they do not fit: 18446744073709551615 stays u64, 18446744073709551616
            // becomes a double.
            if (auto integer = integer_value(positive, text_.substr(start, integer_end - start))) {
                return *integer;
            }
        }
        return float_value(text_.substr(start, index_ - start));
    }

    // The integer when it fits: u64 when positive, i64 when negative; -0 is left to doubles.
    static std::optional<nlohmann::json> integer_value(bool positive, std::string_view text) {
        std::uint64_t magnitude = 0;
        for (char digit : text.substr(positive ? 0 : 1)) {
            auto d = static_cast<std::uint64_t>(digit - '0');
            // Checked before multiplying: this holds exactly when magnitude * 10 + d would exceed
            // UINT64_MAX.
            if (magnitude > (UINT64_MAX - d) / 10) {
                return std::nullopt;
            }
            magnitude = magnitude * 10 + d;
        }
        if (positive) {
            return nlohmann::json(magnitude);
        }
        constexpr std::uint64_t most_negative = std::uint64_t{1} << 63;
        // Accepts magnitudes up to 2^63, so -9223372036854775808 becomes the smallest i64; 0 is
        // refused so "-0" keeps its sign as a double.
        if (magnitude == 0 || magnitude > most_negative) {
            return std::nullopt;
        }
        return nlohmann::json(static_cast<std::int64_t>(0 - magnitude));
    }

    nlohmann::json float_value(std::string_view text) const {
        // The process locale may use another decimal mark; the "C" locale is pinned here.
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
        // The view runs on into the rest of the text, so a terminated copy bounds what strtod_l
        // reads.
        std::string terminated(text);
        double value = strtod_l(terminated.c_str(), nullptr, c_locale);
        // Only an infinite result fails, as for 1e400.
        if (std::isinf(value)) {
            throw error("number out of range");
        }
        return value;
    }

    // Called with the opening quotation mark taken.
    std::string parse_string() {
        std::string value;
        while (true) {
            // Copies each run of ordinary bytes at once; bytes of 0x80 and above pass through
            // unchanged, with no UTF-8 check here.
            std::size_t run_start = index_;
            while (index_ < text_.size()) {
                auto c = static_cast<unsigned char>(text_[index_]);
                // Stops at the closing quote, a backslash, or a raw control byte, which a JSON
                // string may not hold.
                if (c == '"' || c == '\\' || c < 0x20) {
                    break;
                }
                ++index_;
            }
            value.append(text_.substr(run_start, index_ - run_start));
            auto c = next();
            if (!c) {
                throw error("EOF while parsing a string");
            }
            if (*c == '"') {
                return value;
            }
            if (*c != '\\') {
                throw error("control character (\\u0000-\\u001F) found while parsing a string");
            }
            parse_escape(value);
        }
    }

    void parse_escape(std::string& value) {
        auto c = next();
        if (!c) {
            throw error("EOF while parsing a string");
        }
        switch (*c) {
        case '"':
        case '\\':
        case '/':
            value.push_back(static_cast<char>(*c));
            break;
        case 'b':
            value.push_back('\b');
            break;
        case 'f':
            value.push_back('\f');
            break;
        case 'n':
            value.push_back('\n');
            break;
        case 'r':
            value.push_back('\r');
            break;
        case 't':
            value.push_back('\t');
            break;
        case 'u':
            append_code_point(parse_unicode_escape(), value);
            break;
        default:
            throw error("invalid escape");
        }
    }

    // Called with "\u" taken; joins a surrogate pair into one code point.
    std::uint32_t parse_unicode_escape() {
        std::uint32_t unit = hex_escape();
        // A trailing surrogate on its own is refused; any other unit outside D800..DBFF is a whole
        // code point.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            throw error("lone leading surrogate in hex escape");
        }
        if (unit < 0xD800 || unit > 0xDBFF) {
            return unit;
        }
        for (unsigned char expected : {'\\', 'u'}) {
            auto c = peek();
            if (!c) {
                throw error("EOF while parsing a string");
            }
            eat();
            if (*c != expected) {
                throw error("unexpected end of hex escape");
            }
        }
        std::uint32_t trail = hex_escape();
        if (trail < 0xDC00 || trail > 0xDFFF) {
            throw error("lone leading surrogate in hex escape");
        }
        return 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
    }

    std::uint32_t hex_escape() {
        // Too few bytes left moves the cursor to the end, so the failure reports the end of text.
        if (text_.size() - index_ < 4) {
            index_ = text_.size();
            throw error("EOF while parsing a string");
        }
        std::uint32_t unit = 0;
        bool valid = true;
        for (int i = 0; i < 4; ++i) {
            auto c = static_cast<unsigned char>(text_[index_++]);
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            // All four bytes are taken before the check, so an invalid escape is reported just
            // past the fourth.
            valid = valid && digit >= 0;
            unit = unit * 16 + static_cast<std::uint32_t>(digit & 0xF);
        }
        if (!valid) {
            throw error("invalid escape");
        }
        return unit;
    }

    static void append_code_point(std::uint32_t code, std::string& value) {
        if (code < 0x80) {
            value.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            value.push_back(static_cast<char>(0xC0 | (code >> 6)));
            value.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            value.push_back(static_cast<char>(0xE0 | (code >> 12)));
            value.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            value.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            value.push_back(static_cast<char>(0xF0 | (code >> 18)));
            value.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            value.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            value.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    std::string_view text_;
    std::size_t index_ = 0;
    // Starts at max_depth; nested counts it down on entry and back up on return.
    int remaining_depth_ = max_depth;
};

} // namespace

// Only ParseFailure is caught; the Reader lives only for this call, so the borrowed text outlives
// it.
host::Expected<nlohmann::json> parse_json(std::string_view text) {
    try {
        return Reader(text).document();
    } catch (ParseFailure& failure) {
        return host::Expected<nlohmann::json>::failure(std::move(failure.text));
    }
}

} // namespace brelloc
