/*
 * Opens receipt and bill pages in a browser, warns in message boxes when a page cannot be shown or
 * written, lets the operator choose a page template from a popup menu and reads a template's text.
 * OpenPage tries the configured browser program, then the desktop's default handler. ShowPage adds
 * the warning when both fail. A test can replace the whole opening through SetPageOpener.
 */
#include "platform/qt/page_opener.h"

#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <utility>

#include "platform/file_io.h"
#include "platform/folders.h"
#include "wedm/fee_page.h"

namespace wedm {
namespace {

// A function-local static, made on first use; it starts as an empty function, so the real opening
// is used until a test sets one.
PageOpener& Opener() {
    static PageOpener opener;
    return opener;
}

}  // namespace

void SetPageOpener(PageOpener opener) {
    Opener() = std::move(opener);
}

bool OpenPage(const std::filesystem::path& page, std::u16string_view browser) {
    // A set test opener replaces the whole opening, browser and desktop alike.
    if (Opener())
        return Opener()(page, browser);
    const QString path = QString::fromStdString(page.string());
    const QString program = QString::fromStdU16String(std::u16string(browser)).trimmed();
    // The page path is the program's one argument, with no shell in between; a failed start falls
    // through to the desktop.
    if (!program.isEmpty() && QProcess::startDetached(program, {path}))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool ShowPage(QWidget* owner, const QString& caption, const std::filesystem::path& page,
              std::u16string_view browser) {
    if (OpenPage(page, browser))
        return true;
    QMessageBox::warning(
        owner, caption,
        QString::fromUtf16(u"没有能打开票据的浏览器，票据未能显示。\n票据已写入：%1")
            .arg(QString::fromStdString(page.string())));
    return false;
}

void TellPageNotWritten(QWidget* owner, const QString& caption) {
    const std::filesystem::path folder = RuntimeFolder();
    // An empty runtime folder path is replaced in the message by a generic name for the folder.
    QMessageBox::warning(owner, caption,
                         QString::fromUtf16(u"票据无法写入%1，没有生成票据！")
                             .arg(folder.empty() ? QString::fromUtf16(u"运行时文件夹")
                                                 : QString::fromStdString(folder.string())));
}

std::filesystem::path ChooseTemplate(QWidget* button,
                                     const std::vector<std::filesystem::path>& templates) {
    if (templates.empty())
        return {};
    QMenu menu(button);
    for (const auto& path : templates)
        menu.addAction(QString::fromStdString(path.stem().string()));
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    // The menu's top is lifted by its own height. Example: a button at global y 500 with a
    // 120-pixel menu opens it at y 380, so its bottom meets the button's top.
    QAction* chosen = menu.exec(corner - QPoint(0, menu.sizeHint().height()));
    // Actions were added one per template in order, so the action's index is the template's index.
    // Esc or a click outside gives null and so an empty path.
    const qsizetype index = chosen == nullptr ? -1 : menu.actions().indexOf(chosen);
    return index < 0 ? std::filesystem::path() : templates[static_cast<size_t>(index)];
}

std::optional<std::u16string> ReadPageTemplate(const std::filesystem::path& path) {
    // An unreadable file gives nothing; the bytes are copied into a vector for the template
    // decoder.
    const auto bytes = FileReader::ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    return fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end()));
}

}  // namespace wedm
