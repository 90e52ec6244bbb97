/*
 * Builds the about box and runs its home-page button. The constructor lays out the product line,
 * version, contact lines and two links from an AboutAddresses read from the profile, and installs
 * a reachability test in online. OnHomePage checks busy_ and online, then Get fetches the home
 * page. A 2xx answer goes straight to Finish; anything else starts TryFallback, which fetches page
 * A twice and page B twice, pausing by waits, and scrapes each body with ScrapeHomeAddress. Finish
 * opens the chosen address, clears busy_, re-enables the button and emits HomePageDone. Every
 * request shares network_ and reports through a finished-signal callback, so the dialog's event
 * loop keeps running.
 */
#include "Calvex/about_box.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/qt/profile_store.h"
#include "platform/qt/url_opener.h"
#include "platform/qt/web_link.h"
#include "wedm/calvex.h"
#include "wedm/maker_contact.h"

#ifndef WEDM_PRODUCT_VERSION
// With no version defined the string is empty, so VersionText returns nothing and the box keeps
// its generic title and product line.
#define WEDM_PRODUCT_VERSION ""
#endif

namespace wedm {

namespace {

constexpr char16_t kProductName[] = u"JQ线切割编程系统";
constexpr char16_t kSection[] = u"About";
// The maker's name in brackets, in UTF-8 and in GBK.
constexpr char kMarkerUtf8[] = "\xe3\x80\x90\xe7\x89\xb9\xe9\x9b\xb7\xe6\x96\x87\xe3\x80\x91";
constexpr char kMarkerGbk[] = "\xa1\xbe\xcc\xd8\xc0\xd7\xce\xc4\xa1\xbf";
// This is both the most bytes Get keeps of a reply and the window ScrapeHomeAddress searches, so a
// marker past byte 20480 is never found.
constexpr qsizetype kPageLimit = 20480;
// Cap on the scraped address in bytes: a longer run of address characters is cut at 100 and then
// judged by the URL checks.
constexpr qsizetype kAddressLimit = 100;
// Per-request transfer timeout: a request that receives no data for 15 s ends and reaches its
// callback with status 0 and an empty body.
constexpr int kTimeoutMs = 15000;

// Reads one entry of the About section into a zero-filled 1024-unit buffer; AboutAddressesOf
// passes the maker's constant as the fallback.
QString ProfileString(CProfileHost& profile, const char16_t* entry, const char16_t* fallback) {
    char16_t value[1024] = {};
    profile.GetProfileString(kSection, entry, fallback, value, 1024);
    return QString::fromUtf16(value);
}

// Only ASCII letters, digits, '.', '/' and ':' count, so the first other byte, such as a quote,
// '-' or '?', ends the scraped address.
bool AddressCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '/' || c == ':';
}

}  // namespace

AboutAddresses AboutAddressesOf(CProfileHost& profile) {
    return {
        ProfileString(profile, u"HomePage", maker::kHomePage),
        ProfileString(profile, u"PageA", maker::kFallbackPageA),
        ProfileString(profile, u"PageB", maker::kFallbackPageB),
        ProfileString(profile, u"Blog", maker::kBlog),
        ProfileString(profile, u"Shop", maker::kShop),
    };
}

// Example "1.2.10": the parts 1, 2 and 10 written in hex give "1.2a", which is upper-cased to
// 版本号V1.2A. Parts past the third are ignored, and a part that is no number reads as 0.
QString VersionText(const QString& version) {
    const QStringList parts = version.split(u'.');
    if (version.isEmpty() || parts.size() < 3) {
        return {};
    }
    return QStringLiteral("版本号V") + QStringLiteral("%1.%2%3")
                                           .arg(parts[0].toUInt(), 0, 16)
                                           .arg(parts[1].toUInt(), 0, 16)
                                           .arg(parts[2].toUInt(), 0, 16)
                                           .toUpper();
}

QString ScrapeHomeAddress(const QByteArray& page) {
    const QByteArray text = page.left(kPageLimit).toLower();
    const qsizetype charset = text.indexOf("charset=");
    if (charset < 0) {
        return {};
    }
    // Only the first "charset=" in the lowered window is judged; any value other than utf-8 there
    // selects the GBK marker.
    const bool utf8 = text.mid(charset).startsWith("charset=utf-8");
    const qsizetype marker = text.indexOf(utf8 ? kMarkerUtf8 : kMarkerGbk);
    if (marker < 0) {
        return {};
    }
    const qsizetype start = text.indexOf("http://", std::max<qsizetype>(0, marker - 50));
    if (start < 0) {
        return {};
    }
    qsizetype end = start;
    while (end < text.size() && end - start < kAddressLimit && AddressCharacter(text[end])) {
        ++end;
    }
    // The text was lowered, so upper-case letters in the address come back lower-case. Both the
    // strict parse and IsWebAddress must accept the address, else the result is empty.
    const QUrl url(QString::fromLatin1(text.mid(start, end - start)), QUrl::StrictMode);
    return IsWebAddress(url) ? url.toString() : QString();
}

CAboutDlg::CAboutDlg(const AboutAddresses& addresses, QWidget* parent)
    : QDialog(parent), addresses_(addresses), network_(new QNetworkAccessManager(this)) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("关于 JQ"));
    // The icon and the texts stand together inside the box's frame.
    auto* group = new QGroupBox(this);
    auto* icon = new QLabel(group);
    icon->setObjectName(QStringLiteral("2021"));
    icon->setFixedSize(32, 32);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* product = new QLabel(QStringLiteral("JQ 线切割编程系统"), group);
    product->setObjectName(QStringLiteral("2300"));
    // The versioned title and product line replace the defaults only when VersionText yields a
    // text.
    const QString version = VersionText(QStringLiteral(WEDM_PRODUCT_VERSION));
    if (!version.isEmpty()) {
        const QString name = QString::fromUtf16(kProductName);
        setWindowTitle(QStringLiteral("关于 %1").arg(name));
        product->setText(QStringLiteral("%1 %2").arg(name, version));
    }
    auto* service = new QLabel(QString::fromUtf16(maker::kServiceLine), group);
    service->setObjectName(QStringLiteral("2205"));
    auto* rights = new QLabel(QStringLiteral("本软件受著作权法保护"), group);
    for (QLabel* line : {product, service, rights}) {
        KeepTextWhole(line, line->text());
    }

    homeButton_ = new QPushButton(QStringLiteral("访问主页"), this);
    homeButton_->setObjectName(QStringLiteral("2075"));
    homeButton_->setAutoDefault(false);
    connect(homeButton_, &QPushButton::clicked, this, &CAboutDlg::OnHomePage);
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("2076"));
    quit->setDefault(true);
    connect(quit, &QPushButton::clicked, this, &CAboutDlg::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(service);
    texts->addWidget(rights);
    texts->addWidget(WebLinkLabel(addresses_.blog, group));
    texts->addWidget(WebLinkLabel(addresses_.shop, group));
    auto* top = new QHBoxLayout(group);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(homeButton_);
    buttons->addStretch();
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // When no network-information backend is loaded and none with reachability can be loaded, the
    // test counts as online. Otherwise only Disconnected counts as offline. Tests may replace this
    // member.
    online = [] {
        if (QNetworkInformation::instance() == nullptr &&
            !QNetworkInformation::loadBackendByFeatures(
                QNetworkInformation::Feature::Reachability)) {
            return true;
        }
        return QNetworkInformation::instance()->reachability() !=
               QNetworkInformation::Reachability::Disconnected;
    };
}

// The callback runs once, when the reply finishes. It gets the HTTP status (0 when there is none,
// as after a network error) and at most 20480 body bytes, which are empty for any status outside
// 200–299.
void CAboutDlg::Get(const QString& address, std::function<void(int status, QByteArray body)> done) {
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        // deleteLater defers the deletion until control returns to the event loop, so the reads
        // below still use a live reply.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        done(status, status >= 200 && status <= 299 ? reply->read(kPageLimit) : QByteArray());
    });
}

void CAboutDlg::OnHomePage() {
    // busy_ makes a click during a look-up do nothing. When offline, nothing is fetched and
    // HomePageDone is not emitted.
    if (busy_ || !online()) {
        return;
    }
    busy_ = true;
    homeButton_->setEnabled(false);
    Get(addresses_.homePage, [this](int status, const QByteArray&) {
        if (status >= 200 && status <= 299) {
            Finish(addresses_.homePage);
        } else {
            TryFallback(0);
        }
    });
}

// Attempts run from 0 to 3. Attempt 4 opens the configured home page even though it did not
// answer.
void CAboutDlg::TryFallback(int attempt) {
    // Page A, A again after a short pause, B, B again after a longer one.
    if (attempt == 4) {
        Finish(addresses_.homePage);
        return;
    }
    // With the default waits: attempt 0 fetches A at once, 1 fetches A after 300 ms, 2 fetches B
    // at once, and 3 fetches B after 2700 ms.
    const int pause = attempt == 1 ? waits[0] : attempt == 3 ? waits[1] : 0;
    const QString& page = attempt < 2 ? addresses_.pageA : addresses_.pageB;
    // The timer is bound to this, so a pending try is dropped if the dialog is destroyed. page is
    // copied into the lambda.
    QTimer::singleShot(pause, this, [this, attempt, page] {
        // The status is not needed: a non-2xx body arrives empty, the scrape yields nothing, and
        // the next attempt follows.
        Get(page, [this, attempt](int, const QByteArray& body) {
            const QString found = ScrapeHomeAddress(body);
            if (!found.isEmpty()) {
                Finish(found);
            } else {
                TryFallback(attempt + 1);
            }
        });
    });
}

void CAboutDlg::Finish(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // With an opener set, the trimmed address must pass IsWebAddress before opener sees it.
    // Without one, OpenWebAddress gets the address as given.
    const bool opened = opener ? IsWebAddress(url) && opener(url) : OpenWebAddress(address);
    // busy_ and the button are reset before the signal, so a slot connected to HomePageDone can
    // start another look-up.
    busy_ = false;
    homeButton_->setEnabled(true);
    emit HomePageDone(opened ? address : QString());
}

}  // namespace wedm

// The four arguments are ignored. The profile store is named after the application, and the box is
// shown modally over the active window.
extern "C" void AboutDlgShow(int32_t, int32_t, int32_t, int32_t) {
    wedm::ProfileStore profile(QCoreApplication::applicationName().toStdU16String());
    wedm::CAboutDlg box(wedm::AboutAddressesOf(profile), QApplication::activeWindow());
    box.exec();
}
