/*
 * Every open goes through Open, which calls the opener set by SetUrlOpener when one is set and the
 * desktop's handler otherwise. OpenWebAddress passes only web addresses on, and OpenDocument turns
 * a non-empty path into a file URL.
 */
#include "platform/qt/url_opener.h"

#include <QDesktopServices>

#include <utility>

namespace wedm {
namespace {

UrlOpener& Opener() {
    static UrlOpener opener;
    return opener;
}

bool Open(const QUrl& url) {
    return Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
}

}  // namespace

void SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool OpenWebAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return IsWebAddress(url) && Open(url);
}

bool OpenDocument(const QString& path) {
    return !path.isEmpty() && Open(QUrl::fromLocalFile(path));
}

}  // namespace wedm
