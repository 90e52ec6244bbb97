#pragma once
// Opening addresses and documents with the desktop's handler. Web addresses are
// opened only when they parse as http or https; everything goes through one
// opener that tests replace to record what would have been opened.

#include <QString>
#include <QUrl>

#include <functional>

namespace wedm {

using UrlOpener = std::function<bool(const QUrl&)>;
// Null restores the desktop's handler.
void SetUrlOpener(UrlOpener opener);

// A valid http or https address with a host.
bool IsWebAddress(const QUrl& url);
// Parses the text strictly; false (nothing opened) unless it is a web address.
bool OpenWebAddress(const QString& address);
// A local file with the desktop's viewer for its type.
bool OpenDocument(const QString& path);

}  // namespace wedm
