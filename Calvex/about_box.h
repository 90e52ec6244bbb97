#pragma once
// The main program's about box: product name and version, two contact lines,
// two web links and the home-page button. The button first asks whether the
// home page answers; when it does not, the current home-page address is looked
// up on two fallback pages, where it stands shortly before the maker's marker.
// Requests run asynchronously, so the box stays responsive. The exported entry
// is AboutDlgShow in wedm/calvex.h; the classes here are visible for the tests.

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <array>
#include <functional>

#include "wedm/calvex.h"

class CProfileHost;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QUrl;

namespace wedm {

// The addresses the box uses; kept in the program's profile, section "About".
struct AboutAddresses {
    QString homePage;
    QString pageA;
    QString pageB;
    QString blog;
    QString shop;
};
CALVEX_API AboutAddresses AboutAddressesOf(CProfileHost& profile);

// "版本号V%X.%X%X" of a "major.minor.patch" version; empty for an empty version.
CALVEX_API QString VersionText(const QString& version);

// The home-page address a fallback page names: the first "http://" from 50
// bytes before the marker on, in the page's first 20480 bytes lowered; the
// marker in UTF-8 when the page declares "charset=utf-8", else in GBK. Empty
// when the page has no charset, no marker or no web address there.
CALVEX_API QString ScrapeHomeAddress(const QByteArray& page);

class CALVEX_API CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    CAboutDlg(const AboutAddresses& addresses, QWidget* parent = nullptr);

    // The home-page button: test, look-up, then the address is opened.
    void OnHomePage();
    bool Busy() const { return busy_; }

    // The network-alive test; a desktop that cannot tell counts as online.
    std::function<bool()> online;
    // The two pauses between the look-up's tries, in milliseconds.
    std::array<int, 2> waits = {300, 2700};
    // Opens a checked web address; null for the desktop's browser.
    std::function<bool(const QUrl&)> opener;

  signals:
    // The home-page button has finished; the address opened, empty for none.
    void HomePageDone(const QString& opened);

  private:
    void Get(const QString& address, std::function<void(int status, QByteArray body)> done);
    void TryFallback(int attempt);
    void Finish(const QString& address);

    AboutAddresses addresses_;
    QNetworkAccessManager* network_ = nullptr;
    QPushButton* homeButton_ = nullptr;
    bool busy_ = false;
};

}  // namespace wedm
