/*
 * Table tests for `brelloc::parse_url`. Absolute addresses must parse to the expected scheme,
 * host, port and path and serialise back to a normal form. Every other listed text must throw
 * `std::invalid_argument`.
 */
#include "context/url.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// `port` is empty when the text has none; `serialised` is the expected `to_string()` output.
struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    std::optional<std::uint16_t> port;
    const char* path;
    const char* serialised;
};

TEST(Url, ParsesAbsoluteAddresses) {
    // The cases show the parser's normal form: scheme and host are lower-cased, path case is kept,
    // an empty path becomes `/`, and bracketed IPv6 hosts keep their brackets. Ports 0 and 65535
    // are the ends of the accepted range.
    const std::vector<Case> cases = {
        {"http://localhost:1420", "http", "localhost", 1420, "/", "http://localhost:1420/"},
        {"http://localhost:1420/", "http", "localhost", 1420, "/", "http://localhost:1420/"},
        {"HTTP://LocalHost:8080/App/", "http", "localhost", 8080, "/App/",
         "http://localhost:8080/App/"},
        {"https://127.0.0.1", "https", "127.0.0.1", std::nullopt, "/", "https://127.0.0.1/"},
        {"http://[::1]:5173/a%20b", "http", "[::1]", 5173, "/a%20b", "http://[::1]:5173/a%20b"},
        {"app+x://a-b.c/d", "app+x", "a-b.c", std::nullopt, "/d", "app+x://a-b.c/d"},
        {"http://host:0/", "http", "host", 0, "/", "http://host:0/"},
        {"http://host:65535/", "http", "host", 65535, "/", "http://host:65535/"},
    };
    for (const auto& c : cases) {
        const auto url = brelloc::parse_url(c.text);
        EXPECT_EQ(url.scheme, c.scheme) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
        EXPECT_EQ(url.to_string(), c.serialised) << c.text;
    }
}

TEST(Url, RefusesWhatItDoesNotAccept) {
    // The parser refuses user info, queries, fragments, spaces, bad or short percent escapes,
    // empty hosts or ports, and ports outside 0 to 65535. It also refuses schemes that start with
    // a digit or are not followed by `//`.
    const std::vector<const char*> cases = {
        "",
        "localhost:1420",
        "http:/localhost",
        "://localhost",
        "1http://localhost",
        "http://",
        "http://:1420",
        "http://localhost:",
        "http://localhost:65536",
        "http://localhost:-1",
        "http://localhost:14a0",
        "http://user@localhost",
        "http://local host",
        "http://localhost/a b",
        "http://localhost/?q=1",
        "http://localhost/#top",
        "http://localhost/%zz",
        "http://localhost/%2",
        "http://[::1",
        "http://[]:80",
    };
    for (const auto* text : cases) {
        EXPECT_THROW(brelloc::parse_url(text), std::invalid_argument) << '"' << text << '"';
    }
}

} // namespace
