/*
 * Table tests for `brelloc::parse_semantic_version`: strings that must parse to the expected
 * fields, and strings that must make it throw `std::invalid_argument`.
 */
#include "context/semantic_version.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

TEST(SemanticVersion, ParsesValidVersions) {
    // The last two fields are the pre-release text after `-` and the build text after `+`, each
    // empty when absent. Build text may have leading zeros (`001`), and each number may reach the
    // largest unsigned 64-bit value.
    const std::vector<std::pair<const char*, host::SemanticVersion>> cases = {
        {"0.1.0", {0, 1, 0, "", ""}},
        {"10.20.30", {10, 20, 30, "", ""}},
        {"1.0.0-alpha", {1, 0, 0, "alpha", ""}},
        {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
        {"1.0.0-x-y.7.z.92", {1, 0, 0, "x-y.7.z.92", ""}},
        {"1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
        {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
        {"1.0.0+001", {1, 0, 0, "", "001"}},
        {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, "", ""}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(brelloc::parse_semantic_version(text), expected) << text;
    }
}

TEST(SemanticVersion, RefusesInvalidVersions) {
    // Refused inputs include leading zeros in numbers or in a numeric pre-release part, empty
    // parts, surrounding spaces, a `v` prefix, `_` characters, a second `+`, and a major version
    // one past the 64-bit maximum.
    const std::vector<const char*> cases = {
        "",
        "0.1",
        "0.1.0.0",
        "v0.1.0",
        " 0.1.0",
        "0.1.0 ",
        "01.1.0",
        "0.01.0",
        "0.1.00",
        "a.b.c",
        "0..0",
        "0.1.",
        "1.0.0-",
        "1.0.0+",
        "1.0.0-01",
        "1.0.0-a..b",
        "1.0.0-a_b",
        "1.0.0+a+b",
        "1.0.0-alpha+",
        "-1.0.0",
        "18446744073709551616.0.0",
    };
    for (const auto* text : cases) {
        EXPECT_THROW(brelloc::parse_semantic_version(text), std::invalid_argument) << '"' << text << '"';
    }
}

} // namespace
