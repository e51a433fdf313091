/*
 * Checks two URI predicates against tables of expected answers: host::is_app_document for pages
 * that may load and host::is_app_download for downloads that may start. For app URIs both accept
 * only the lowercase scheme, host localhost and no port, and both refuse the empty string.
 */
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

TEST(Navigation, DownloadsComeOnlyFromTheApplicationsOwnData) {
    const struct {
        const char* uri;
        bool allowed;
    } cases[] = {
        {"data:image/png;base64,iVBORw0KGgo=", true},
        {"blob:app://localhost/0c1d", true},
        {"app://localhost/icons/icon.png", true},
        {"blob:http://127.0.0.1:8000/0c1d", false},
        {"blob:app://localhost.example/0c1d", false},
        {"blob:null/0c1d", false},
        {"http://127.0.0.1:8000/file.bin", false},
        {"https://example.com/image.png", false},
        {"file:///etc/passwd", false},
        {"app://other/file.bin", false},
        {"DATA:image/png;base64,AA==", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(host::is_app_download(c.uri), c.allowed) << c.uri;
}

} // namespace
