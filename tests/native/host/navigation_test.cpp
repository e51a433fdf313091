#include "host/navigation.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Navigation, OnlyTheApplicationsOwnDocumentsLoad) {
    const struct {
        const char* uri;
        bool allowed;
    } cases[] = {
        {"app://localhost/", true},
        {"app://localhost/index.html", true},
        {"app://localhost/index.html#focus", true},
        {"app://localhost/src/../index.html?x=1", true},
        {"app://localhost", false},
        {"app://localhost.example/index.html", false},
        {"app://localhost:8080/index.html", false},
        {"app://other/index.html", false},
        {"APP://localhost/index.html", false},
        {"http://127.0.0.1:8000/", false},
        {"https://localhost/", false},
        {"file:///home/user/page.html", false},
        {"data:text/html,<p>x</p>", false},
        {"blob:app://localhost/0c1d", false},
        {"about:blank", false},
        {"about:srcdoc", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(host::is_app_document(c.uri), c.allowed) << c.uri;
}

} // namespace
