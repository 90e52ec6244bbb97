// The about box's home-page button against a local HTTP server: the addresses
// it would open are recorded instead of opened.

#include <gtest/gtest.h>

#include <QLabel>
#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <vector>

#include "Calvex/about_box.h"
#include "platform/qt/testing/test_application.h"

namespace wedm {
namespace {

// "【特雷文】" in UTF-8 and GBK, written out by hand.
const QByteArray kUtf8Marker = QString::fromUtf16(u"【特雷文】").toUtf8();
const QByteArray kGbkMarker("\xa1\xbe\xcc\xd8\xc0\xd7\xce\xc4\xa1\xbf");

// Answers GET requests from a table of path -> status and body; records the paths.
class PageServer {
  public:
    PageServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [this, socket] { Answer(socket); });
            }
        });
    }
    QString Address(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    std::map<QByteArray, std::pair<int, QByteArray>> pages;
    std::vector<QByteArray> requested;

  private:
    void Answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        requested.push_back(path);
        const auto found = pages.find(path);
        const auto [status, body] =
            found != pages.end() ? found->second : std::pair<int, QByteArray>(404, "none");
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
};

class AboutBox : public ::testing::Test {
  protected:
    void SetUp() override {
        // The local server is reached directly, without asking the desktop for a proxy.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
    }

    // Presses the home-page button and waits until it is done.
    QString PressHomePage() {
        AboutAddresses addresses{
            server.Address("/home"), server.Address("/a"), server.Address("/b"), {}, {}};
        CAboutDlg box(addresses);
        box.online = [] { return true; };
        box.waits = {5, 10};
        box.opener = [this](const QUrl& url) {
            opened.push_back(url.toString());
            return true;
        };
        QSignalSpy done(&box, &CAboutDlg::HomePageDone);
        box.OnHomePage();
        EXPECT_TRUE(box.Busy());
        EXPECT_TRUE(done.wait(5000));
        return done.isEmpty() ? QString() : done.front().front().toString();
    }

    // The server's socket needs the application's event loop: made first.
    QApplication& app = TestApplication();
    PageServer server;
    std::vector<QString> opened;
};

TEST_F(AboutBox, AReachableHomePageIsOpenedWithoutLookUp) {
    server.pages["/home"] = {204, ""};
    EXPECT_EQ(PressHomePage(), server.Address("/home"));
    EXPECT_EQ(opened, std::vector<QString>{server.Address("/home")});
    EXPECT_EQ(server.requested, std::vector<QByteArray>{"/home"});
}

TEST_F(AboutBox, AMissingHomePageIsLookedUpOnPageA) {
    server.pages["/a"] = {200,
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=UTF-8\">\n<p>新主页 http://WWW.NewHome.CN/Jq2 " +
                              kUtf8Marker + "</p>"};
    PressHomePage();
    // The page was lowered before the address was taken.
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("http://www.newhome.cn/jq2")});
    EXPECT_EQ(server.requested, (std::vector<QByteArray>{"/home", "/a"}));
}

TEST_F(AboutBox, APageInAnotherCharsetIsSearchedForTheGbkMarker) {
    // Page A is GBK but carries only the UTF-8 marker: no address; page B has the GBK one.
    server.pages["/a"] = {200, "<meta charset=gb2312> http://wrong.cn/ " + kUtf8Marker};
    server.pages["/b"] = {200, "<meta charset=gb2312> http://right.cn/jq " + kGbkMarker};
    PressHomePage();
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("http://right.cn/jq")});
    EXPECT_EQ(server.requested, (std::vector<QByteArray>{"/home", "/a", "/a", "/b"}));
}

TEST_F(AboutBox, WithoutAnAddressTheHomePageItselfIsOpenedAfterEveryTry) {
    server.pages["/b"] = {200, "<meta charset=utf-8> nothing here"};
    PressHomePage();
    EXPECT_EQ(opened, std::vector<QString>{server.Address("/home")});
    EXPECT_EQ(server.requested, (std::vector<QByteArray>{"/home", "/a", "/a", "/b", "/b"}));
}

TEST_F(AboutBox, OfflineTheButtonDoesNothing) {
    CAboutDlg box({server.Address("/home"), {}, {}, {}, {}});
    box.online = [] { return false; };
    box.opener = [this](const QUrl& url) {
        opened.push_back(url.toString());
        return true;
    };
    box.OnHomePage();
    EXPECT_FALSE(box.Busy());
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requested.empty());
    EXPECT_TRUE(opened.empty());
}

TEST(AboutBoxText, ScrapedAddresses) {
    const struct {
        QByteArray page;
        const char* address;
    } cases[] = {
        {"charset=utf-8 http://a.cn/x " + kUtf8Marker, "http://a.cn/x"},
        // The run stops at the first character outside letters, digits, '.', '/', ':'.
        {"charset=utf-8 http://a.cn/x?y=1 " + kUtf8Marker, "http://a.cn/x"},
        // Only from 50 bytes before the marker on.
        {"charset=utf-8 http://far.cn/" + QByteArray(60, ' ') + kUtf8Marker, ""},
        // After the marker counts too.
        {"charset=utf-8 " + kUtf8Marker + " http://after.cn/", "http://after.cn/"},
        {"no declaration http://a.cn/ " + kUtf8Marker, ""},
        {"charset=utf-8 no address " + kUtf8Marker, ""},
        // Not a web address once parsed: no host.
        {"charset=utf-8 http://:80/x " + kUtf8Marker, ""},
        {"charset=utf-8 http://a.cn/ no marker", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScrapeHomeAddress(c.page), QString::fromLatin1(c.address)) << c.page.constData();
    }
    // Only the first 20480 bytes are read.
    EXPECT_EQ(
        ScrapeHomeAddress("charset=utf-8" + QByteArray(20480, ' ') + "http://a.cn/ " + kUtf8Marker),
        QString());
}

TEST(AboutBoxText, VersionAndCaptionFromTheBuild) {
    EXPECT_EQ(VersionText(QStringLiteral("3.5.7")), QStringLiteral("版本号V3.57"));
    EXPECT_EQ(VersionText(QStringLiteral("10.2.11")), QStringLiteral("版本号VA.2B"));
    EXPECT_EQ(VersionText(QString()), QString());
    TestApplication();
    CAboutDlg box({});
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于 JQ线切割编程系统"));
    const QLabel* product = box.findChild<QLabel*>(QStringLiteral("2300"));
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->text(), QStringLiteral("JQ线切割编程系统 ") +
                                   VersionText(QStringLiteral(WEDM_PRODUCT_VERSION)));
}

}  // namespace
}  // namespace wedm
