#include "platform/qt/folder_browser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace wedm {
namespace {

class FolderBrowser : public QDialog {
  public:
    FolderBrowser(QWidget* owner, const QString& title)
        : QDialog(owner), model_(new QFileSystemModel(this)), tree_(new QTreeView(this)) {
        setObjectName(QString::fromLatin1(kFolderBrowserName));
        setWindowTitle(QStringLiteral("浏览文件夹"));
        auto* layout = new QVBoxLayout(this);
        auto* titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QString::fromLatin1(kFolderBrowserTitle));
        titleLabel->setWordWrap(true);
        status_ = new QLabel(this);
        status_->setObjectName(QString::fromLatin1(kFolderBrowserStatus));
        // A long path is cut at the line's end rather than widening the browser.
        status_->setMinimumWidth(1);
        layout->addWidget(titleLabel);
        layout->addWidget(status_);

        // File-system folders only, hidden ones left out as the file managers do.
        model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
        model_->setReadOnly(true);
        model_->setRootPath(QDir::rootPath());
        tree_->setObjectName(QString::fromLatin1(kFolderBrowserTree));
        tree_->setModel(model_);
        tree_->setHeaderHidden(true);
        for (int column = 1; column < model_->columnCount(); ++column)
            tree_->hideColumn(column);
        tree_->setSelectionMode(QAbstractItemView::SingleSelection);
        tree_->setSortingEnabled(true);
        tree_->sortByColumn(0, Qt::AscendingOrder);
        layout->addWidget(tree_, 1);

        auto* buttons = new QDialogButtonBox(this);
        ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
        ok_->setObjectName(QString::fromLatin1(kFolderBrowserOk));
        ok_->setDefault(true);
        buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        const QModelIndex start = model_->index(DesktopFolder());
        tree_->setCurrentIndex(start);
        tree_->expand(start);
        tree_->scrollTo(start, QAbstractItemView::PositionAtCenter);
        ShowSelected(start);
        connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) {
                    moved_ = true;
                    ShowSelected(current);
                });
        // The folders come in, and are sorted, while the browser is open: keep the start
        // folder in sight until another is selected.
        const auto keepStartInSight = [this] {
            QTimer::singleShot(0, this, [this] {
                if (!moved_)
                    tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
            });
        };
        connect(model_, &QFileSystemModel::directoryLoaded, this, keepStartInSight);
        connect(model_, &QAbstractItemModel::layoutChanged, this, keepStartInSight);
        connect(model_, &QAbstractItemModel::rowsInserted, this, keepStartInSight);
        resize(340, 420);
    }

    QString Chosen() const {
        const QModelIndex current = tree_->currentIndex();
        return current.isValid() ? QDir::toNativeSeparators(model_->filePath(current)) : QString();
    }

  private:
    void ShowSelected(const QModelIndex& current) {
        status_->setText(current.isValid() ? QDir::toNativeSeparators(model_->filePath(current))
                                           : QString());
        ok_->setEnabled(current.isValid());
    }

    QFileSystemModel* model_;
    QTreeView* tree_;
    QLabel* status_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool moved_ = false;
};

}  // namespace

QString DesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return QDir::cleanPath(desktop);
    return QDir::cleanPath(QDir::homePath());
}

QString BrowseFolder(QWidget* owner, const QString& title) {
    FolderBrowser browser(owner, title);
    if (browser.exec() != QDialog::Accepted)
        return {};
    return browser.Chosen();
}

}  // namespace wedm
