#include "context/url.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

namespace brelloc {

namespace {

[[noreturn]] void reject(std::string_view text, std::string_view problem) {
    throw std::invalid_argument("invalid URL \"" + std::string(text) +
                                "\": " + std::string(problem));
}

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return out;
}

std::string scheme_of(std::string_view text, std::string_view scheme) {
    if (scheme.empty() || !is_alpha(scheme[0])) {
        reject(text, "the scheme must start with a letter");
    }
    for (char c : scheme) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
            reject(text, "bad character in the scheme");
        }
    }
    return lower(scheme);
}

std::string host_of(std::string_view text, std::string_view host) {
    if (host.empty()) {
        reject(text, "missing host");
    }
    if (host.front() == '[') {
        // A lone "[" makes inside empty, so it fails below.
        const auto inside = host.substr(1, host.size() - 2);
        // A bracketed host is checked only for hex digits, colons and dots, not for a well-formed
        // IPv6 address.
        if (host.back() != ']' || inside.empty() ||
            !std::all_of(inside.begin(), inside.end(),
                         [](char c) { return is_hex(c) || c == ':' || c == '.'; })) {
            reject(text, "bad IPv6 address");
        }
    } else if (!std::all_of(host.begin(), host.end(), [](char c) {
                   return is_alpha(c) || is_digit(c) || c == '-' || c == '.';
               })) {
        reject(text, "bad character in the host");
    }
    return lower(host);
}

std::uint16_t port_of(std::string_view text, std::string_view port) {
    std::uint16_t value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // "80" gives 80. "65536" is out of range for 16 bits and fails, "8a" fails the end check, and
    // "" and "+1" fail the first-digit check.
    if (port.empty() || !is_digit(port[0]) || error != std::errc() ||
        end != port.data() + port.size()) {
        reject(text, "the port must be a number from 0 to 65535");
    }
    return value;
}

std::string path_of(std::string_view text, std::string_view path) {
    const std::string_view allowed = "-._~!$&'()*+,;=:@/";
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '%') {
            // A '%' needs two hex digits after it: "%2F" passes, while "%2" or "%zz" fails.
            if (i + 2 >= path.size() || !is_hex(path[i + 1]) || !is_hex(path[i + 2])) {
                reject(text, "bad percent escape in the path");
            }
        } else if (c == '?' || c == '#') {
            reject(text, "queries and fragments are not supported");
        } else if (!is_alpha(c) && !is_digit(c) && allowed.find(c) == std::string_view::npos) {
            reject(text, "bad character in the path");
        }
    }
    return path.empty() ? "/" : std::string(path);
}

} // namespace

host::Url parse_url(std::string_view text) {
    const auto separator = text.find("://");
    if (separator == std::string_view::npos) {
        reject(text, "expected scheme://host");
    }
    host::Url url;
    url.scheme = scheme_of(text, text.substr(0, separator));

    const auto rest = text.substr(separator + 3);
    // The authority runs up to the first '/', '?' or '#', or to the end of the text.
    const auto path_start = std::min(rest.find_first_of("/?#"), rest.size());
    const auto authority = rest.substr(0, path_start);
    if (authority.find('@') != std::string_view::npos) {
        reject(text, "user names are not supported");
    }
    // A colon after the closing bracket of an IPv6 host, or anywhere in any other host,
    // starts the port.
    const auto bracket = authority.rfind(']');
    // For "[::1]:8080" the bracket is at 4 and the colon at 5, giving host "[::1]" and port
    // "8080". "a:b:c" splits at the first colon, and port "b:c" then fails.
    const auto colon = authority.find(':', bracket == std::string_view::npos ? 0 : bracket);
    // With no colon, substr(0, npos) takes the whole authority as the host.
    url.host = host_of(text, authority.substr(0, colon));
    if (colon != std::string_view::npos) {
        url.port = port_of(text, authority.substr(colon + 1));
    }
    url.path = path_of(text, rest.substr(path_start));
    return url;
}

} // namespace brelloc
