#include "JQ/code/ui/folder_chooser.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QString>

namespace jq {
namespace {

FolderChooser& Chooser() {
    static FolderChooser chooser;
    return chooser;
}

// The kind and the date of the chooser's detail view in Chinese, whatever the desktop's
// language: Qt's own catalogue leaves the kind of a folder and the system's date format as
// they are.
class ChineseFolderTexts : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr ||
            (index.column() != kKindColumn && index.column() != kDateColumn)) {
            return QIdentityProxyModel::data(index, role);
        }
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == kKindColumn) {
            return info.isDir() ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
        }
        return info.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    }

  private:
    static constexpr int kKindColumn = 2;
    static constexpr int kDateColumn = 3;
};

QString SystemChooser(QWidget* owner, const QString& title) {
    // Qt's own dialog, so that every text is the program's.
    QFileDialog dialog(owner, title);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setProxyModel(new ChineseFolderTexts(&dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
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
