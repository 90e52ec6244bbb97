#include "platform/qt/folder_browser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QScrollBar>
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
        // Folders come in, go and are sorted while the browser is open. The row at the top of
        // the view is noted before the tree hears of a change, while its rows are still the
        // ones on screen.
        connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this,
                &FolderBrowser::NoteTopRow);
        connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &FolderBrowser::NoteTopRow);
        connect(model_, &QAbstractItemModel::layoutAboutToBeChanged, this,
                &FolderBrowser::NoteTopRow);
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
                    touched_ = true;
                    ShowSelected(current);
                });
        // Anything the user does in the tree ends the browser's own scrolling.
        for (QWidget* part : {static_cast<QWidget*>(tree_), tree_->viewport(),
                              static_cast<QWidget*>(tree_->verticalScrollBar()),
                              static_cast<QWidget*>(tree_->horizontalScrollBar())})
            part->installEventFilter(this);
        // Once the tree has taken a change in, the start folder is kept in sight until the user
        // takes over; after that the noted row goes back to where it was, so that the row under
        // the mouse is the one the user meant.
        connect(model_, &QAbstractItemModel::rowsInserted, this, &FolderBrowser::FoldersChanged);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &FolderBrowser::FoldersChanged);
        connect(model_, &QAbstractItemModel::layoutChanged, this, &FolderBrowser::FoldersChanged);
        connect(model_, &QFileSystemModel::directoryLoaded, this, &FolderBrowser::FoldersChanged);
        resize(340, 420);
    }

    QString Chosen() const {
        const QModelIndex current = tree_->currentIndex();
        return current.isValid() ? QDir::toNativeSeparators(model_->filePath(current)) : QString();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Wheel:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
                touched_ = true;
                break;
            default:
                break;
        }
        return QDialog::eventFilter(watched, event);
    }

  private:
    void NoteTopRow() {
        if (!touched_)
            return;
        topRow_ = tree_->indexAt(QPoint(0, 0));
        topRowY_ = tree_->visualRect(topRow_).top();
    }

    // Folders came, went or were sorted anew.
    void FoldersChanged() {
        if (!touched_) {
            // The view lays the new rows out later: scroll once it has.
            QTimer::singleShot(0, this, [this] {
                if (!touched_)
                    tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
            });
            return;
        }
        if (!topRow_.isValid())
            return;
        const QModelIndex row = topRow_;
        topRow_ = QPersistentModelIndex();
        if (tree_->visualRect(row).top() == topRowY_)
            return;
        QScrollBar* across = tree_->horizontalScrollBar();
        const int x = across->value();
        tree_->scrollTo(row, QAbstractItemView::PositionAtTop);
        across->setValue(x);
        // Scrolled by pixels, the row may have stood partly above the view.
        QScrollBar* down = tree_->verticalScrollBar();
        down->setValue(down->value() + tree_->visualRect(row).top() - topRowY_);
    }

    void ShowSelected(const QModelIndex& current) {
        status_->setText(current.isValid() ? QDir::toNativeSeparators(model_->filePath(current))
                                           : QString());
        ok_->setEnabled(current.isValid());
    }

    QFileSystemModel* model_;
    QTreeView* tree_;
    QLabel* status_ = nullptr;
    QPushButton* ok_ = nullptr;
    // The user has scrolled, clicked or typed in the tree.
    bool touched_ = false;
    QPersistentModelIndex topRow_;
    int topRowY_ = 0;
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
