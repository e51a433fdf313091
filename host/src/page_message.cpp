#include "page_message.hpp"

#include "hex.hpp"

#include <charconv>
#include <string>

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

// Collects the values of the top-level "bytes" array into `message` instead of the JSON.
class BytesCollector {
  public:
    explicit BytesCollector(PageMessage& message) : message_(message) {}

    bool operator()(int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (depth == 1 && event == Event::key) {
            bytes_key_ = parsed == "bytes";
        } else if (depth == 1 && event == Event::array_start && bytes_key_) {
            collecting_ = true;
            message_.bytes.clear();
            message_.bytes_valid = true;
        } else if (depth == 1 && event == Event::array_end) {
            collecting_ = false;
        } else if (depth == 2 && collecting_) {
            if (event != Event::value || !parsed.is_number_unsigned() || parsed.get<std::uint64_t>() > 255) {
                message_.bytes_valid = false;
            } else {
                message_.bytes.push_back(static_cast<std::uint8_t>(parsed.get<std::uint64_t>()));
            }
            return false;
        }
        return true;
    }

  private:
    PageMessage& message_;
    bool bytes_key_ = false;
    bool collecting_ = false;
};

PageMessage parse_collecting_bytes(std::string_view text) {
    PageMessage message;
    message.fields = nlohmann::json::parse(text, BytesCollector(message), false);
    return message;
}

}  // namespace

PageMessage parse_message(std::string_view text) {
    auto message = parse_collecting_bytes(text);
    if (message.fields.is_discarded()) {
        message = parse_collecting_bytes(replace_lone_surrogates(text));
    }
    return message;
}

std::optional<std::uint64_t> own_call_id(std::string_view head, std::string_view key) {
    const std::string prefix = "{\"key\":\"" + std::string(key) + "\",\"id\":";
    if (head.substr(0, prefix.size()) != prefix) return std::nullopt;
    head.remove_prefix(prefix.size());
    std::uint64_t id = 0;
    auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), id);
    if (error != std::errc() || end == head.data() || end == head.data() + head.size() || *end != ',') {
        return std::nullopt;
    }
    return id;
}

} // namespace host
