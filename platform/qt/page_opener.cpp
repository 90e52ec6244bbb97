#include "platform/qt/page_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <utility>

namespace wedm {
namespace {

PageOpener& Opener() {
    static PageOpener opener;
    return opener;
}

}  // namespace

void SetPageOpener(PageOpener opener) {
    Opener() = std::move(opener);
}

bool OpenPage(const std::filesystem::path& page, std::u16string_view browser) {
    if (Opener())
        return Opener()(page, browser);
    const QString path = QString::fromStdString(page.string());
    const QString program = QString::fromStdU16String(std::u16string(browser)).trimmed();
    if (!program.isEmpty() && QProcess::startDetached(program, {path}))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace wedm
