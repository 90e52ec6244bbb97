/*
 * Keeps a replaceable folder chooser and reports the program folder, both as UTF-16 paths.
 */
#include "JQ/code/ui/folder_chooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include "platform/qt/folder_browser.h"

namespace jq {
namespace {

// A single chooser for the process, created empty on first use; an empty chooser selects the
// system dialog.
FolderChooser& Chooser() {
    static FolderChooser chooser;
    return chooser;
}

}  // namespace

void SetFolderChooser(FolderChooser chooser) {
    Chooser() = std::move(chooser);
}

int BrowseForFolder(std::u16string& path, const std::u16string& title, QWidget* owner) {
    const QString qtitle = QString::fromStdU16String(title);
    // An empty result means the chooser was cancelled: path stays empty and 0 is returned.
    const QString chosen = Chooser() ? Chooser()(owner, qtitle) : wedm::BrowseFolder(owner, qtitle);
    path.clear();
    if (chosen.isEmpty()) {
        return 0;
    }
    path = QDir::toNativeSeparators(chosen).toStdU16String();
    return 1;
}

void GetProgramFolder(std::u16string& path) {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    path = folder.toStdU16String();
}

}  // namespace jq
