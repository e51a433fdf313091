/*
 * Parses a version string into major, minor and patch numbers plus optional pre-release and build
 * texts. Any problem throws std::invalid_argument through reject, with the full text and the
 * reason. parse_semantic_version splits off build metadata at the first '+', then the pre-release
 * at the first '-' of what remains, then requires exactly two dots. numeric_part checks each
 * number and identifiers checks each dotted tail.
 */
#include "context/semantic_version.hpp"

#include <charconv>
#include <stdexcept>
#include <string>

namespace brelloc {

namespace {

// For example: invalid version "1.2": expected MAJOR.MINOR.PATCH.
[[noreturn]] void reject(std::string_view text, std::string_view problem) {
    throw std::invalid_argument("invalid version \"" + std::string(text) +
                                "\": " + std::string(problem));
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
}

std::uint64_t numeric_part(std::string_view text, std::string_view part) {
    // Empty or non-digit parts fail, as in "1..3" or "1.x.3".
    if (part.empty() || !all_digits(part)) {
        reject(text, "major, minor and patch must be numbers");
    }
    // "0" passes but "01" fails.
    if (part.size() > 1 && part[0] == '0') {
        reject(text, "numbers may not have leading zeros");
    }
    std::uint64_t value = 0;
    // Values above 2^64 − 1, such as 18446744073709551616, overflow and fail.
    if (std::from_chars(part.data(), part.data() + part.size(), value).ec != std::errc()) {
        reject(text, "number too large");
    }
    return value;
}

// Dot-separated identifiers of letters, digits and hyphens; numeric ones in a pre-release
// may not have leading zeros.
std::string identifiers(std::string_view text, std::string_view part, bool pre_release) {
    std::size_t start = 0;
    while (true) {
        const auto dot = part.find('.', start);
        // When no dot remains, dot - start exceeds the length and substr takes the rest of the
        // text.
        const auto identifier = part.substr(start, dot - start);
        // "rc..1", or a leading or trailing dot, makes an empty identifier.
        if (identifier.empty()) {
            reject(text, "empty identifier");
        }
        for (char c : identifier) {
            if (!is_identifier_char(c)) {
                reject(text, "identifiers may hold only letters, digits and hyphens");
            }
        }
        // "rc.01" fails as a pre-release, but "b.01" passes as build metadata. Alphanumeric "0a"
        // passes in both.
        if (pre_release && identifier.size() > 1 && identifier[0] == '0' &&
            all_digits(identifier)) {
            reject(text, "numeric pre-release identifiers may not have leading zeros");
        }
        if (dot == std::string_view::npos) {
            // Once every identifier has passed, the whole part is returned unchanged.
            return std::string(part);
        }
        start = dot + 1;
    }
}

} // namespace

host::SemanticVersion parse_semantic_version(std::string_view text) {
    auto rest = text;
    std::string_view build;
    // Build metadata is split off first, so a hyphen inside it, as in "1.0.0+x-y", is not taken
    // for a pre-release.
    if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
        build = rest.substr(plus + 1);
        rest = rest.substr(0, plus);
        if (build.empty()) {
            reject(text, "empty build metadata");
        }
    }
    std::string_view pre_release;
    // Only the first hyphen splits, so "1.0.0-a-b" has pre-release "a-b".
    if (const auto hyphen = rest.find('-'); hyphen != std::string_view::npos) {
        pre_release = rest.substr(hyphen + 1);
        rest = rest.substr(0, hyphen);
        if (pre_release.empty()) {
            reject(text, "empty pre-release");
        }
    }
    const auto first_dot = rest.find('.');
    const auto second_dot =
        first_dot == std::string_view::npos ? first_dot : rest.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos ||
        rest.find('.', second_dot + 1) != std::string_view::npos) {
        reject(text, "expected MAJOR.MINOR.PATCH");
    }

    host::SemanticVersion version;
    version.major = numeric_part(text, rest.substr(0, first_dot));
    version.minor = numeric_part(text, rest.substr(first_dot + 1, second_dot - first_dot - 1));
    version.patch = numeric_part(text, rest.substr(second_dot + 1));
    if (!pre_release.empty()) {
        version.pre_release = identifiers(text, pre_release, true);
    }
    if (!build.empty()) {
        version.build_metadata = identifiers(text, build, false);
    }
    return version;
}

} // namespace brelloc
