// Only http and https addresses reach the desktop; documents go as file URLs.

#include <gtest/gtest.h>

#include <vector>

#include "platform/qt/url_opener.h"

namespace wedm {
namespace {

TEST(UrlOpener, OnlyWebAddressesAreOpened) {
    std::vector<QUrl> opened;
    // The recording opener stands in for the desktop's handler. Nothing is launched, and it
    // returns true, so each result shows only whether the address was let through.
    SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // Upper-case schemes and surrounding spaces still open; other schemes, a missing host or a
    // missing scheme open nothing.
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://www.example.cn/jq/", true},
        {"HTTPS://example.cn", true},
        {"  http://example.cn/a  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.cn/", false},
        {"http://", false},
        {"example.cn", false},
        {"", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(OpenWebAddress(QString::fromUtf8(c.address)), c.opens) << c.address;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
    }
    opened.clear();
    EXPECT_TRUE(OpenDocument(QStringLiteral("/opt/jq/帮助 文件.pdf")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), QStringLiteral("/opt/jq/帮助 文件.pdf"));
    EXPECT_FALSE(OpenDocument(QString()));
    // Restores the desktop's handler, so no later open calls a lambda that holds a reference to
    // this test's finished vector.
    SetUrlOpener(nullptr);
}

}  // namespace
}  // namespace wedm
