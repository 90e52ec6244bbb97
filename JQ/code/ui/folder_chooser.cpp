#include "JQ/code/ui/folder_chooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QString>

namespace jq {
namespace {

FolderChooser& Chooser() {
    static FolderChooser chooser;
    return chooser;
}

QString SystemChooser(QWidget* owner, const QString& title) {
    return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
}

}  // namespace

void SetFolderChooser(FolderChooser chooser) {
    Chooser() = std::move(chooser);
}

int BrowseForFolder(std::u16string& path, const std::u16string& title, QWidget* owner) {
    const QString qtitle = QString::fromStdU16String(title);
    const QString chosen = Chooser() ? Chooser()(owner, qtitle) : SystemChooser(owner, qtitle);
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
