#include "Dorvel/ui/file_list.h"

#include "Dorvel/ui/qt_text.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/system_error_text.h"
#include "platform/text_codec.h"
#include "wedm/dorvel.h"
#include "wedm/notifier.h"

namespace dorvel {

namespace {

namespace fs = std::filesystem;

const QIcon& FolderIcon() {
    static const QIcon icon = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    return icon;
}
const QIcon& FileIcon() {
    static const QIcon icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
    return icon;
}
const QIcon& DriveIcon() {
    static const QIcon icon = QFileIconProvider().icon(QAbstractFileIconProvider::Drive);
    return icon;
}
const QIcon& NetworkIcon() {
    static const QIcon icon = QFileIconProvider().icon(QAbstractFileIconProvider::Network);
    return icon;
}

// The desktop trash. Qt picks a wrong place when the data folder that holds the home
// trash is missing, so it is made first.
bool MoveToTrash(const QString& path) {
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QFile::moveToTrash(path);
}

// What 属性 tells of the entry: its sizes, dates and owner, and a drawing's information.
std::u16string PropertiesText(const std::u16string& path) {
    const QFileInfo info(Q(path));
    const QLocale locale(QLocale::Chinese, QLocale::China);
    const auto when = [&](const QDateTime& time) {
        return time.isValid() ? locale.toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              : QStringLiteral("-");
    };
    QString text = QStringLiteral("名称：%1\n位置：%2\n").arg(info.fileName(), info.absolutePath());
    if (info.isDir()) {
        text += QStringLiteral("类型：文件夹\n");
    } else {
        text += QStringLiteral("大小：%1 字节\n").arg(info.size());
    }
    text += QStringLiteral("创建时间：%1\n修改时间：%2\n访问时间：%3\n所有者：%4")
                .arg(when(info.birthTime()), when(info.lastModified()), when(info.lastRead()),
                     info.owner());
    wedm::DrawingInfoTexts drawing;
    if (!info.isDir() && ReadDrawingHeader(wedm::Utf16ToFileName(path), drawing)) {
        text += QStringLiteral("\n\n图名：%1\n制图：%2\n用户：%3\n材料：%4\n备注：%5")
                    .arg(Q(drawing.title), Q(drawing.writer), Q(drawing.user), Q(drawing.material),
                         Q(drawing.remark));
    }
    return U(text);
}

// GNOME and KDE mark a cut with this format; its first line is "cut" or "copy".
constexpr char kCutFormat[] = "x-special/gnome-copied-files";

// The names' list hands its context menu to the file list.
class NameView : public QListView {
  public:
    using QListView::QListView;
    std::function<void(QContextMenuEvent*)> onMenu;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override { onMenu(event); }
};

// The word that the folder is being read stands in the list's place, and so does its menu.
class ReadingPage : public QLabel {
  public:
    using QLabel::QLabel;
    std::function<void(QContextMenuEvent*)> onMenu;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override { onMenu(event); }
};

// A row being renamed on the disk: it is not renamed again meanwhile.
constexpr int kMovingRole = Qt::UserRole + 3;

}  // namespace

// What a worker did with one entry of a paste, a rename or a delete, or what stopped it.
struct EntryStep {
    enum Outcome {
        kDone,
        kInside,      // the folder to be replaced holds what is pasted
        kLinkInto,    // the link pasted or renamed leads into what it would replace
        kExists,      // something is there: the operator is asked whether to replace it
        kNotTrashed,  // what was to go to the trash could not
        kFailed,
        kNotStarted,  // no worker could start: the job ends here, told once
    };
    Outcome outcome = kDone;
    std::u16string why;  // of a failure
};

namespace {

EntryStep Placed(const std::u16string& why) {
    return {why.empty() ? EntryStep::kDone : EntryStep::kFailed, why};
}

// The source pasted as the target, unless the operator is to be told or asked first.
EntryStep PasteEntry(const std::u16string& source, const std::u16string& target, bool move) {
    // Onto itself, reached by whatever spelling, or onto what the link pasted leads to: it is
    // there already.
    if (PastesOntoItself(source, target)) {
        return {};
    }
    if (!EntryGone(target)) {
        if (FolderHolds(target, source)) {
            return {EntryStep::kInside, {}};
        }
        if (LeadsInto(target, source)) {
            return {EntryStep::kLinkInto, {}};
        }
        return {EntryStep::kExists, {}};
    }
    return Placed(move ? MoveEntry(source, target) : CopyEntry(source, target));
}

// The entry renamed, unless the operator is to be told or asked first. Another spelling of the
// entry itself (on a drive that ignores case) replaces nothing, nor does a link named as what
// it leads to: the move refuses it.
EntryStep RenameEntry(const std::u16string& oldPath, const std::u16string& newPath) {
    if (!EntryGone(newPath) && !PastesOntoItself(oldPath, newPath)) {
        return {LeadsInto(newPath, oldPath) ? EntryStep::kLinkInto : EntryStep::kExists, {}};
    }
    return Placed(MoveEntry(oldPath, newPath));
}

// The operator said to replace what is at `to`: `from` takes its place once whole, as the
// shell's copy overwrites (a trash on the same full drive would free nothing).
EntryStep ReplaceEntry(const std::u16string& from, const std::u16string& to, bool move) {
    return Placed(move ? MoveOver(from, to) : CopyOver(from, to));
}

EntryStep RemoveForGood(const std::u16string& path) {
    std::error_code error;
    std::filesystem::remove_all(wedm::Utf16ToFileName(path), error);
    if (error) {
        return {EntryStep::kFailed, wedm::SystemErrorText(error.value())};
    }
    return {};
}

// The entry to the trash; where it cannot go there, away for good if the operator said so,
// and a stop to ask when he has not been asked yet.
EntryStep DeleteEntry(const std::u16string& path, std::optional<bool> forGood) {
    // Removed meanwhile by another program: nothing is left to trash or to ask about.
    if (EntryGone(path) || MoveToTrash(Q(path))) {
        return {};
    }
    if (!forGood) {
        return {EntryStep::kNotTrashed, {}};
    }
    return *forGood ? RemoveForGood(path) : EntryStep{};
}

}  // namespace

// What a job keeps on the window's thread while its steps run on workers, which are handed
// its address only: the rows it holds are let go on this thread, where their model lives.
struct FileJob {
    virtual ~FileJob() = default;
    // Empty until the job's turn comes.
    FileJobTurns::Turn turn;
};

struct PasteJob : FileJob {
    std::u16string folder;
    bool move = false;
    std::vector<std::u16string> sources;
    std::size_t next = 0;
};

// The rows are held by their places in the model, which follow them or end with them: the
// list may be reloaded or thinned meanwhile.
struct DeleteJob : FileJob {
    std::u16string folder;
    bool fromResults = false;
    std::vector<std::u16string> paths;
    std::vector<QPersistentModelIndex> rows;
    std::size_t next = 0;
    // Whether the files that cannot go to the trash go for good, once the operator was asked.
    std::optional<bool> forGood;
};

struct RenameJob : FileJob {
    std::u16string folder;
    QPersistentModelIndex row;
    QString oldLabel;
    QString text;
    std::u16string oldPath;
    std::u16string newPath;
};

struct DropJob : FileJob {
    std::vector<QPersistentModelIndex> rows;
    std::vector<std::u16string> paths;
};

// An entry sorts by the list's rules: the model's sort moves the rows, and the selection and
// the current entry go with them.
class CFileList::Entry : public QTreeWidgetItem {
  public:
    bool operator<(const QTreeWidgetItem& other) const override {
        const auto* list = static_cast<const CFileList*>(treeWidget());
        return list != nullptr && list->SortsBefore(*this, other);
    }
};

CFileList::CFileList(wedm::Notifier& notifier, QWidget* parent)
    : QTreeWidget(nullptr),
      answers_(this),
      notifier_(notifier),
      stack_(new QStackedWidget(parent)) {
    setObjectName(QStringLiteral("3026"));
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setHeaderLabels({QStringLiteral("名称"), QStringLiteral("所在文件夹")});
    setColumnWidth(0, 160);
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(150);
    connect(&watcher_, &FolderWatcher::directoryChanged, this, [this] {
        if (searchResults_) {
            return;
        }
        if (watchingPaused_) {
            changedWhilePaused_ = true;
        } else {
            refreshTimer_.start();
        }
    });
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        // A reload would take their rows from the jobs under way: it waits for them.
        if (!jobs_.empty()) {
            refreshHeld_ = true;
        } else if (!searching_ && !searchResults_) {
            emit RefreshRequested();
        }
    });
    foundTimer_.setSingleShot(true);
    foundTimer_.setInterval(150);
    connect(&foundWatcher_, &FolderWatcher::directoryChanged, this, &CFileList::RecheckFoundIn);
    // What left a found file's folder before its watch was set is looked at once.
    connect(&foundWatcher_, &FolderWatcher::Set, this, [this](const QStringList& folders) {
        for (const QString& folder : folders) {
            RecheckFoundIn(folder);
        }
    });
    connect(&foundTimer_, &QTimer::timeout, this, &CFileList::DropGoneInChangedFolders);
    collator_.setLocale(QLocale::system());
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr) {
            emit OpenRequested(item);
        }
    });
    auto* names = new NameView(stack_);
    names_ = names;
    names_->setObjectName(QStringLiteral("names"));
    names_->setViewMode(QListView::ListMode);
    names_->setFlow(QListView::TopToBottom);
    names_->setWrapping(true);
    names_->setResizeMode(QListView::Adjust);
    names_->setUniformItemSizes(true);
    names_->setIconSize(QSize(16, 16));
    names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    names_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    names->onMenu = [this](QContextMenuEvent* event) { ShowMenu(names_, event); };
    connect(names_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (QTreeWidgetItem* item = itemFromIndex(index)) {
            emit itemClicked(item, 0);
        }
    });
    connect(names_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (QTreeWidgetItem* item = itemFromIndex(index)) {
            emit OpenRequested(item);
        }
    });
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(this), static_cast<QAbstractItemView*>(names_)}) {
        connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
            if (renaming_ != nullptr) {
                QTreeWidgetItem* item = renaming_;
                renaming_ = nullptr;
                closePersistentEditor(item, 0);
                Rename(item, item->text(0));
            }
        });
    }
    stack_->addWidget(names_);
    stack_->addWidget(this);
    // A folder whose drive is slow to answer: the list says so in place of its entries.
    auto* reading = new ReadingPage(QStringLiteral("正在读取…"), stack_);
    reading->onMenu = [this](QContextMenuEvent* event) { ShowMenu(nullptr, event); };
    readingPage_ = reading;
    readingPage_->setObjectName(QStringLiteral("reading"));
    readingPage_->setAlignment(Qt::AlignCenter);
    readingPage_->setAutoFillBackground(true);
    readingPage_->setBackgroundRole(QPalette::Base);
    stack_->addWidget(readingPage_);
    readingTimer_.setSingleShot(true);
    readingTimer_.setInterval(200);
    connect(&readingTimer_, &QTimer::timeout, this, [this] {
        if (reading_) {
            stack_->setCurrentWidget(readingPage_);
        }
    });
    ShowAsList(true);
}

CFileList::~CFileList() {
    answers_.Close();
    // Jobs still waiting for their turn are not started; the steps under way end on their own.
    FileJobTurns::Process().Forget(this);
    if (readStop_) {
        *readStop_ = 1;
    }
}

template <class Job>
Job* CFileList::Keep(std::unique_ptr<Job> job) {
    Job* kept = job.get();
    jobs_.push_back(std::move(job));
    ShowBusy();
    return kept;
}

template <class Job, class Go>
void CFileList::WhenTurnComes(Job* job, const Go& go) {
    FileJobTurns::Process().Request(this, [job, go](FileJobTurns::Turn turn) {
        job->turn = std::move(turn);
        go();
    });
}

// A step on a worker holds its job's turn until it ends there. When no worker can start, the
// step is told as not started, not done, and the turn goes with the work left undone.
template <class Work, class Done>
void CFileList::RunStep(const FileJob* job, const Work& work, const Done& done) {
    answers_.Run([turn = job->turn, work] { return work(); }, done,
                 [done] {
                     done(EntryStep{EntryStep::kNotStarted, kNotStarted});
                 });
}

void CFileList::Finish(const FileJob* job) {
    std::erase_if(jobs_, [job](const std::unique_ptr<FileJob>& kept) { return kept.get() == job; });
    ShowBusy();
    // A reading begun at a job's end shows what the held reload would.
    if (jobs_.empty() && refreshHeld_) {
        refreshHeld_ = false;
        if (!reading_ && !searching_ && !searchResults_) {
            emit RefreshRequested();
        }
    }
}

void CFileList::ShowBusy() {
    if (reading_ || !jobs_.empty()) {
        stack_->setCursor(Qt::BusyCursor);
    } else {
        stack_->unsetCursor();
    }
}

QWidget* CFileList::Pages() const {
    return stack_;
}

void CFileList::ShowAsList(bool list) {
    const bool focused = hasFocus() || names_->hasFocus();
    if (list && names_->model() != model()) {
        // Given an empty model while hidden, the names' view takes the report's entries and
        // selection back; the selection models made for it on the way go.
        QItemSelectionModel* empty = names_->selectionModel();
        names_->setModel(model());
        QItemSelectionModel* own = names_->selectionModel();
        names_->setSelectionModel(selectionModel());
        delete own;
        delete empty;
    } else if (!list && names_->model() == model()) {
        names_->setModel(nullptr);
    }
    // The names' list shows one column; the report adds the folder of each found file.
    if (list) {
        setColumnCount(1);
    } else {
        setHeaderLabels({QStringLiteral("名称"), QStringLiteral("所在文件夹")});
        setColumnWidth(1, 360);
    }
    stack_->setCurrentWidget(list ? static_cast<QWidget*>(names_) : this);
    EmptyHiddenReport();
    setFocusProxy(list ? names_ : nullptr);
    if (focused) {
        setFocus();
    }
}

QAbstractItemView* CFileList::ShownView() const {
    if (stack_->currentWidget() == names_) {
        return names_;
    }
    return const_cast<CFileList*>(this);
}

QRect CFileList::EntryRect(const QTreeWidgetItem* item) const {
    return ShownView()->visualRect(indexFromItem(item));
}

void CFileList::ScrollTo(const QTreeWidgetItem* item, QAbstractItemView::ScrollHint hint) {
    ShownView()->scrollTo(indexFromItem(item), hint);
}

void CFileList::StopWatching() {
    // The watches stay: set again on resuming, they would ask a drive that may have stopped
    // answering meanwhile. What changes in the pause is looked at on resuming.
    changedWhilePaused_ = refreshTimer_.isActive();
    refreshTimer_.stop();
    watchingPaused_ = true;
    foundTimer_.stop();
}

void CFileList::ResumeWatching() {
    watchingPaused_ = false;
    if (changedWhilePaused_) {
        changedWhilePaused_ = false;
        refreshTimer_.start();
    }
    if (!changedFolders_.isEmpty()) {
        foundTimer_.start();
    }
}

void CFileList::ForgetFoundFolders() {
    foundWatcher_.Clear();
    foundFolders_.clear();
    changedFolders_.clear();
    foundTimer_.stop();
}

void CFileList::RecheckFoundIn(const QString& folder) {
    changedFolders_.insert(folder);
    if (!watchingPaused_) {
        foundTimer_.start();
    }
}

void CFileList::DropGoneInChangedFolders() {
    std::vector<QTreeWidgetItem*> looked;
    if (searchResults_) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = topLevelItem(i);
            if (changedFolders_.contains(item->text(1))) {
                looked.push_back(item);
            }
        }
    }
    changedFolders_.clear();
    DropGone(looked);
}

void CFileList::DropGone(const std::vector<QTreeWidgetItem*>& items) {
    DropWhere(items, [](const std::u16string& path) { return EntryGone(path); });
}

void CFileList::DropWhere(const std::vector<QTreeWidgetItem*>& items,
                          const std::function<bool(const std::u16string&)>& test) {
    if (items.empty()) {
        return;
    }
    auto* job = Keep(std::make_unique<DropJob>());
    std::vector<std::u16string> paths;
    for (QTreeWidgetItem* item : items) {
        paths.push_back(PathOf(item));
        job->rows.emplace_back(indexFromItem(item));
    }
    job->paths = paths;
    answers_.Run(
        [paths, test] {
            std::vector<bool> passed;
            for (const std::u16string& path : paths) {
                passed.push_back(test(path));
            }
            return passed;
        },
        [this, job](const std::vector<bool>& passed) {
            std::vector<QTreeWidgetItem*> gone;
            for (std::size_t i = 0; i < passed.size(); ++i) {
                // A row renamed meanwhile, or being renamed, is no longer what was looked at.
                QTreeWidgetItem* item = itemFromIndex(job->rows[i]);
                if (passed[i] && item != nullptr && PathOf(item) == job->paths[i] &&
                    !item->data(0, kMovingRole).toBool()) {
                    gone.push_back(item);
                }
            }
            Drop(gone);
            Finish(job);
        },
        // Not looked at: the rows stay.
        [this, job] { Finish(job); });
}

void CFileList::Drop(const std::vector<QTreeWidgetItem*>& items) {
    for (QTreeWidgetItem* item : items) {
        if (item == renaming_) {
            renaming_ = nullptr;
        }
        emit EntryLeaving(item);
        delete item;
    }
    // A search still running tells its own count as it goes.
    if (!items.empty() && !searching_) {
        ShowFoundCount();
    }
}

QTreeWidgetItem* CFileList::AddEntry(bool folder, const std::u16string& path,
                                     const std::u16string& name, qint64 time, const QIcon& icon) {
    QTreeWidgetItem* item = MakeEntry(folder, path, name, time, icon);
    addTopLevelItem(item);
    return item;
}

QTreeWidgetItem* CFileList::MakeEntry(bool folder, const std::u16string& path,
                                      const std::u16string& name, qint64 time, const QIcon& icon) {
    auto* item = new Entry;
    item->setText(0, Q(name));
    item->setIcon(0, icon);
    item->setData(0, kFolderRole, folder);
    item->setData(0, kPathRole, Q(path));
    item->setData(0, kTimeRole, time);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

bool CFileList::IsFolderItem(const QTreeWidgetItem* item) const {
    return item != nullptr && item->data(0, kFolderRole).toBool();
}

std::u16string CFileList::PathOf(const QTreeWidgetItem* item) const {
    return item == nullptr ? std::u16string() : U(item->data(0, kPathRole).toString());
}

std::vector<std::u16string> CFileList::SelectedPaths() const {
    std::vector<std::u16string> paths;
    for (QTreeWidgetItem* item : selectedItems()) {
        paths.push_back(PathOf(item));
    }
    return paths;
}

void CFileList::SetStatusText(const QString* text) {
    if (text != nullptr) {
        status_ = *text;
    }
    emit StatusChanged(u' ' + status_);
}

void CFileList::LoadFolder(const std::u16string& folder, const std::u16string& patterns) {
    // A running search ends first, here and now; a reading under way is left below.
    if (searching_) {
        emit SearchEndAsked();
        searching_ = false;
    }
    const QString loading = QStringLiteral("正在加载目录项，请稍等...");
    SetStatusText(&loading);
    // The folder shown before, when it was read, is compared with the new one on the worker.
    const std::u16string before = readFolder_ ? folder_ : std::u16string();
    folder_ = folder;
    ++listings_;
    watcher_.Clear();
    // A reload the watch asked for, or held for the jobs, is this one: one that came after
    // another folder is shown would take its chosen entry away.
    refreshTimer_.stop();
    refreshHeld_ = false;
    changedWhilePaused_ = false;
    ForgetFoundFolders();
    clear();
    ShowAsList(true);
    searchResults_ = false;
    pattern_ = patterns;
    renaming_ = nullptr;
    folderCount_ = 0;
    readFolder_ = false;
    sameAsBefore_ = false;
    shownFavourite_ = -1;
    StopReading();
    if (folder == kComputerPath) {
        for (const Mount& drive : places_.drives) {
            AddEntry(true, drive.path, drive.name, 0, DriveIcon());
        }
    } else if (folder == kNetworkPath) {
        for (const Mount& share : places_.shares) {
            AddEntry(true, share.path, share.name, 0, NetworkIcon());
        }
    } else {
        StartReading(before, patterns);
        return;
    }
    folderCount_ = topLevelItemCount();
    FillEnded();
}

void CFileList::StopReading() {
    // A listing still to come is left when it comes.
    ++readGeneration_;
    if (readStop_) {
        *readStop_ = 1;
    }
    reading_ = false;
    readingTimer_.stop();
    ShowBusy();
}

void CFileList::StartReading(const std::u16string& before, const std::u16string& patterns) {
    reading_ = true;
    ShowBusy();
    readingTimer_.start();
    readStop_ = std::make_shared<std::atomic<int>>(0);
    const FolderRequest request{folder_, patterns, before, favourites_};
    // The watch is set by the reader before it reads: a change made while the folder is read,
    // or just after, is told.
    const std::function<void()> watch = watcher_.Adding({Q(folder_)});
    const auto take = [this, generation = readGeneration_](const FolderListing& listing) {
        TakeListing(generation, listing);
    };
    // A folder whose reading still waits on its drive is read by that reading's worker once
    // it is done; refreshing it costs no thread.
    if (!ReadFolderUnwaited({request, readStop_, watch, answers_.Answer<FolderListing>(take)})) {
        FolderListing refused;
        refused.error = EAGAIN;
        refused.notStarted = true;
        answers_.Post([take, refused] { take(refused); });
    }
}

void CFileList::TakeListing(unsigned generation, const FolderListing& listing) {
    // A listing of a folder no longer shown, or shown again since, is left.
    if (generation != readGeneration_ || !reading_) {
        return;
    }
    ++listings_;
    reading_ = false;
    readingTimer_.stop();
    ShowBusy();
    ShowAsList(true);
    if (listing.error != 0) {
        FillEnded();
        if (listing.notStarted) {
            const QString refused = QString::fromUtf16(kNotStarted);
            SetStatusText(&refused);
        }
        emit ReadFailed(listing.error);
        return;
    }
    readFolder_ = true;
    sameAsBefore_ = listing.sameAsBefore;
    shownFavourite_ = listing.favourite;
    stack_->setUpdatesEnabled(false);
    if (folder_ == places_.desktop) {
        AddEntry(true, places_.documents, u"我的文档", 0, FolderIcon());
        AddEntry(true, kComputerPath, u"我的电脑", 0, DriveIcon());
        AddEntry(true, kNetworkPath, u"网上邻居", 0, NetworkIcon());
    }
    folderCount_ = topLevelItemCount();
    for (const ListedEntry& entry : listing.entries) {
        AddEntry(entry.folder, JoinPath(folder_, entry.name), entry.name, entry.modified,
                 entry.folder ? FolderIcon() : FileIcon());
        folderCount_ += entry.folder ? 1 : 0;
    }
    stack_->setUpdatesEnabled(true);
    FillEnded();
    emit Loaded();
}

void CFileList::FillEnded() {
    SortEntries();
    // Every column of names is as wide as the widest name with room for its icon.
    int nameWidth = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        nameWidth =
            std::max(nameWidth, fontMetrics().horizontalAdvance(topLevelItem(i)->text(0)) + 64);
    }
    if (nameWidth >= 1) {
        setColumnWidth(0, nameWidth);
        const int rowHeight = std::max(names_->iconSize().height(), fontMetrics().height()) + 4;
        names_->setGridSize(QSize(nameWidth, rowHeight));
    }
    names_->scrollToTop();
    const int count = topLevelItemCount();
    const QString status = QStringLiteral("%1个项目（包含%2个文件夹和%3个匹配文件）")
                               .arg(count)
                               .arg(folderCount_)
                               .arg(count - folderCount_);
    SetStatusText(&status);
}

bool CFileList::SortsBefore(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const {
    const bool folderA = a.data(0, kFolderRole).toBool();
    const bool folderB = b.data(0, kFolderRole).toBool();
    if (folderA != folderB) {
        return folderA;
    }
    if (!folderA && sortMode_ == 1) {
        return a.data(0, kTimeRole).toLongLong() > b.data(0, kTimeRole).toLongLong();
    }
    return collator_.compare(a.data(0, kPathRole).toString(), b.data(0, kPathRole).toString()) < 0;
}

void CFileList::SortEntries() {
    sortItems(0, Qt::AscendingOrder);
    EmptyHiddenReport();
}

void CFileList::EmptyHiddenReport() {
    // The report behind the names lays out no rows, so none are offered to assistive tools:
    // its root is an entry, which has nothing below it.
    const bool hidden = ShownView() != this && topLevelItemCount() > 0;
    setRootIndex(hidden ? indexFromItem(topLevelItem(0)) : QModelIndex());
}

void CFileList::SortBy(int mode) {
    sortMode_ = mode;
    SortEntries();
    emit SortChanged(mode);
}

int CFileList::SelectByName(const std::u16string& name) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (U(item->text(0)) == name) {
            clearSelection();
            setCurrentItem(item);
            item->setSelected(true);
            ScrollTo(item, QAbstractItemView::EnsureVisible);
            return i;
        }
    }
    return -1;
}

void CFileList::FindAsYouType(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty() || sortMode_ != 0 || searchResults_ || topLevelItemCount() <= 11) {
        return;
    }
    // Scroll towards the first file whose name does not sort before the typed text.
    QTreeWidgetItem* target = nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (IsFolderItem(item)) {
            continue;
        }
        target = item;
        if (QString::compare(item->text(0), text, Qt::CaseInsensitive) >= 0) {
            break;
        }
    }
    if (target != nullptr) {
        ScrollTo(target, QAbstractItemView::PositionAtCenter);
    }
}

void CFileList::BeginSearch() {
    StopReading();
    searching_ = true;
    searchResults_ = true;
    ForgetFoundFolders();
    renaming_ = nullptr;
    clear();
    ShowAsList(false);
    folderCount_ = 0;
}

void CFileList::AddFound(const std::vector<FoundFile>& files) {
    // One insertion for the whole batch keeps the list's own work small.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(files.size()));
    QStringList newFolders;
    for (const FoundFile& file : files) {
        QTreeWidgetItem* item = MakeEntry(false, file.path, file.name, file.modified, FileIcon());
        const QString folder = Q(file.folder);
        item->setText(1, folder);
        items.append(item);
        if (!foundFolders_.contains(folder)) {
            foundFolders_.insert(folder);
            newFolders.append(folder);
        }
    }
    addTopLevelItems(items);
    // Where a folder cannot be watched, a file removed there leaves when it is chosen.
    if (!newFolders.isEmpty()) {
        foundWatcher_.Add(newFolders);
    }
}

void CFileList::ShowFoundCount() {
    const QString found = QStringLiteral("搜索到%1个匹配文件").arg(topLevelItemCount());
    SetStatusText(&found);
}

bool CFileList::Ask(const std::u16string& text) {
    return notifier_.Show(text, wedm::kMbYesNo | wedm::kMbIconQuestion) == wedm::kIdYes;
}

void CFileList::CopySelectionToClipboard(bool cut) {
    const std::vector<std::u16string> paths = SelectedPaths();
    QList<QUrl> urls;
    QByteArray marked = cut ? "cut" : "copy";
    for (const auto& path : paths) {
        if (path.empty() || path[0] != u'/') {
            continue;
        }
        const QUrl url = QUrl::fromLocalFile(Q(path));
        urls.append(url);
        marked += '\n' + url.toEncoded();
    }
    if (urls.isEmpty()) {
        return;
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setData(QString::fromLatin1(kCutFormat), marked);
    QApplication::clipboard()->setMimeData(data);
}

void CFileList::Paste() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasUrls() || folder_.empty() || folder_[0] != u'/') {
        return;
    }
    auto* job = Keep(std::make_unique<PasteJob>());
    job->folder = folder_;
    job->move = data->data(QString::fromLatin1(kCutFormat)).startsWith("cut");
    for (const QUrl& url : data->urls()) {
        // Only files of this computer can be pasted.
        if (url.isLocalFile()) {
            job->sources.push_back(U(QDir::cleanPath(url.toLocalFile())));
        }
    }
    WhenTurnComes(job, [this, job] { PasteNext(job); });
}

void CFileList::PasteNext(PasteJob* job) {
    while (job->next < job->sources.size()) {
        const std::u16string source = job->sources[job->next++];
        const auto target = PasteDestination(job->folder, source);
        if (!target) {
            continue;
        }
        RunStep(
            job,
            [source, target = *target, move = job->move] {
                return PasteEntry(source, target, move);
            },
            [this, job, source, target = *target](const EntryStep& step) {
                PasteAnswered(job, source, target, step);
            });
        return;
    }
    // The folder pasted into is listed again, if the list still shows it.
    if (!searchResults_ && folder_ == job->folder) {
        emit RefreshRequested();
    }
    Finish(job);
}

void CFileList::PasteAnswered(PasteJob* job, const std::u16string& source,
                              const std::u16string& target, const EntryStep& step) {
    switch (step.outcome) {
        case EntryStep::kInside:
            notifier_.Show(u"无法替换" + target + u"：要粘贴的文件在它里面。",
                           wedm::kMbIconExclamation);
            break;
        case EntryStep::kLinkInto:
            notifier_.Show(u"无法替换" + target + u"：要粘贴的链接指向它里面。",
                           wedm::kMbIconExclamation);
            break;
        case EntryStep::kExists:
            if (Ask(u"目标文件" + target + u"已存在，要覆盖它吗？")) {
                RunStep(
                    job,
                    [source, target, move = job->move] {
                        return ReplaceEntry(source, target, move);
                    },
                    [this, job, source, target](const EntryStep& replaced) {
                        PasteAnswered(job, source, target, replaced);
                    });
                return;
            }
            break;
        case EntryStep::kFailed:
            notifier_.Show(source + u"：" + step.why, wedm::kMbIconExclamation);
            break;
        case EntryStep::kNotStarted:
            // The files after it would not start either.
            notifier_.Show(step.why, wedm::kMbIconExclamation);
            job->next = job->sources.size();
            break;
        case EntryStep::kDone:
        case EntryStep::kNotTrashed:  // a paste sends nothing to the trash
            break;
    }
    PasteNext(job);
}

void CFileList::StartRename() {
    QTreeWidgetItem* item = currentItem();
    if (item == nullptr || !item->isSelected() || PathOf(item).empty() || PathOf(item)[0] != u'/' ||
        folder_.empty() || folder_[0] != u'/' || item->data(0, kMovingRole).toBool()) {
        return;
    }
    renaming_ = item;
    renamingLabel_ = item->text(0);
    QAbstractItemView* view = ShownView();
    view->edit(indexFromItem(item, 0));
    // The name is offered for typing over, the extension kept; a folder's whole name.
    if (auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(indexFromItem(item, 0)))) {
        const std::u16string label = U(renamingLabel_);
        const std::size_t end = IsFolderItem(item) ? label.size() : ExtensionStart(label);
        editor->setSelection(0, static_cast<int>(end));
    }
}

void CFileList::Rename(QTreeWidgetItem* item, const QString& text) {
    const QString oldLabel = renamingLabel_;
    if (text.isEmpty() || text == oldLabel || text.contains(u'/')) {
        item->setText(0, oldLabel);
        return;
    }
    const std::u16string oldPath = PathOf(item);
    const std::u16string newPath = JoinPath(ParentOf(oldPath), U(text));
    if (!IsFolderItem(item) && !RenameKeepsExtension(U(oldLabel), U(text))) {
        item->setText(0, oldLabel);
        notifier_.Show(u"不允许改变文件扩展名", wedm::kMbIconExclamation);
        return;
    }
    // The row shows the new name while the entry is moved; it is held by its place in the
    // model, which a reload of the list ends.
    auto* job = Keep(std::make_unique<RenameJob>());
    job->folder = folder_;
    job->row = QPersistentModelIndex(indexFromItem(item));
    job->oldLabel = oldLabel;
    job->text = text;
    job->oldPath = oldPath;
    job->newPath = newPath;
    item->setData(0, kMovingRole, true);
    WhenTurnComes(job, [this, job, oldPath, newPath] {
        RunStep(
            job, [oldPath, newPath] { return RenameEntry(oldPath, newPath); },
            [this, job](const EntryStep& step) { RenameAnswered(job, step, false); });
    });
}

void CFileList::RenameAnswered(RenameJob* job, const EntryStep& step, bool replaced) {
    if (step.outcome == EntryStep::kExists &&
        Ask(u"目标文件" + job->newPath + u"已存在，要覆盖它吗？")) {
        RunStep(
            job, [from = job->oldPath, to = job->newPath] { return ReplaceEntry(from, to, true); },
            [this, job](const EntryStep& done) { RenameAnswered(job, done, true); });
        return;
    }
    QTreeWidgetItem* item = itemFromIndex(job->row);
    if (item != nullptr) {
        item->setData(0, kMovingRole, QVariant());
        item->setText(0, step.outcome == EntryStep::kDone ? job->text : job->oldLabel);
    }
    std::u16string told;
    if (step.outcome == EntryStep::kLinkInto) {
        told = u"无法替换" + job->newPath + u"：要重命名的链接指向它里面。";
    } else if (step.outcome == EntryStep::kFailed || step.outcome == EntryStep::kNotStarted) {
        told = job->oldPath + u"：" + step.why;
    }
    if (step.outcome != EntryStep::kDone || item == nullptr) {
        // The list was read again meanwhile, maybe before the move, which its watch, set
        // again only once the reading is done, did not see: the folder is read once more.
        if (step.outcome == EntryStep::kDone && !searchResults_ && folder_ == job->folder) {
            emit RefreshRequested();
        }
        if (!told.empty()) {
            notifier_.Show(told, wedm::kMbIconExclamation);
        }
        Finish(job);
        return;
    }
    item->setData(0, kPathRole, Q(job->newPath));
    // Among search results the file replaced leaves with its row.
    if (replaced && searchResults_) {
        std::vector<QTreeWidgetItem*> others;
        for (int i = 0; i < topLevelItemCount(); ++i) {
            if (topLevelItem(i) != item) {
                others.push_back(topLevelItem(i));
            }
        }
        DropWhere(others, [newPath = job->newPath](const std::u16string& path) {
            return SameFile(path, newPath);
        });
    }
    emit Renamed(item);
    Finish(job);
}

void CFileList::DeleteSelection() {
    auto* job = Keep(std::make_unique<DeleteJob>());
    job->folder = folder_;
    job->fromResults = searchResults_;
    for (QTreeWidgetItem* item : selectedItems()) {
        const std::u16string path = PathOf(item);
        if (!path.empty() && path[0] == u'/') {
            job->paths.push_back(path);
            job->rows.emplace_back(indexFromItem(item));
        }
    }
    WhenTurnComes(job, [this, job] { DeleteNext(job); });
}

void CFileList::DeleteNext(DeleteJob* job) {
    if (job->next < job->paths.size()) {
        const std::u16string path = job->paths[job->next++];
        RunStep(
            job, [path, forGood = job->forGood] { return DeleteEntry(path, forGood); },
            [this, job, path](const EntryStep& step) { DeleteAnswered(job, path, step); });
        return;
    }
    if (job->fromResults) {
        std::vector<QTreeWidgetItem*> items;
        for (const QPersistentModelIndex& row : job->rows) {
            if (QTreeWidgetItem* item = itemFromIndex(row)) {
                items.push_back(item);
            }
        }
        DropGone(items);
    } else if (!searchResults_ && folder_ == job->folder) {
        emit RefreshRequested();
    }
    Finish(job);
}

void CFileList::DeleteAnswered(DeleteJob* job, const std::u16string& path, const EntryStep& step) {
    if (step.outcome == EntryStep::kNotTrashed) {
        // Without a trash the files would be gone for good: asked once.
        job->forGood = Ask(u"无法把文件移到回收站。要永久删除所选的文件吗？");
        if (*job->forGood) {
            RunStep(
                job, [path] { return RemoveForGood(path); },
                [this, job, path](const EntryStep& removed) {
                    DeleteAnswered(job, path, removed);
                });
            return;
        }
    } else if (step.outcome == EntryStep::kFailed) {
        notifier_.Show(u"无法删除" + path + u"：" + step.why, wedm::kMbIconExclamation);
    } else if (step.outcome == EntryStep::kNotStarted) {
        // The files after it would not start either.
        notifier_.Show(step.why, wedm::kMbIconExclamation);
        job->next = job->paths.size();
    }
    DeleteNext(job);
}

void CFileList::ShowProperties() {
    QTreeWidgetItem* item = currentItem();
    const std::u16string path = item != nullptr && item->isSelected() ? PathOf(item) : folder_;
    if (path.empty() || path[0] != u'/') {
        return;
    }
    // The box comes when the drive has answered.
    answers_.Run(
        [path] { return PropertiesText(path); },
        [this](const std::u16string& text) { notifier_.Show(text, wedm::kMbIconInformation); },
        [this] { notifier_.Show(kNotStarted, wedm::kMbIconExclamation); });
}

void CFileList::contextMenuEvent(QContextMenuEvent* event) {
    ShowMenu(this, event);
}

void CFileList::ShowMenu(QAbstractItemView* view, QContextMenuEvent* event) {
    // A click's menu acts on the entry under the pointer; the menu key's on the current one.
    // Without a view (the folder is being read) there is no entry.
    QTreeWidgetItem* item = nullptr;
    QPoint at = event->globalPos();
    if (view != nullptr) {
        QWidget* area = view->viewport();
        if (event->reason() == QContextMenuEvent::Mouse) {
            item = itemFromIndex(view->indexAt(area->mapFromGlobal(event->globalPos())));
        } else {
            item =
                currentItem() != nullptr && currentItem()->isSelected() ? currentItem() : nullptr;
            at = area->mapToGlobal(item != nullptr ? EntryRect(item).center() : QPoint());
        }
    }
    if (item != nullptr && !item->isSelected()) {
        clearSelection();
        item->setSelected(true);
        setCurrentItem(item);
    }
    if (item != nullptr) {
        emit ItemChosen(item);
    }
    const bool realFolder = !folder_.empty() && folder_[0] == u'/';
    QMenu menu(this);
    if (item != nullptr) {
        // The list may be reloaded while the menu is open: the entry is found again, if still
        // there.
        const QPersistentModelIndex entry(indexFromItem(item));
        QAction* choose = menu.addAction(QStringLiteral("选定(&L)"), this, [this, entry] {
            emit OpenRequested(itemFromIndex(entry));
        });
        menu.setDefaultAction(choose);
    } else {
        QMenu* view = menu.addMenu(QStringLiteral("查看(&V)"));
        QAction* byName =
            view->addAction(QStringLiteral("按文件名排序"), this, [this] { SortBy(0); });
        QAction* byTime =
            view->addAction(QStringLiteral("按时间排序"), this, [this] { SortBy(1); });
        byName->setCheckable(true);
        byTime->setCheckable(true);
        byName->setChecked(sortMode_ == 0);
        byTime->setChecked(sortMode_ == 1);
    }
    menu.addSeparator();
    if (item != nullptr) {
        menu.addAction(QStringLiteral("剪切(&T)"), this,
                       [this] { CopySelectionToClipboard(true); });
        menu.addAction(QStringLiteral("复制(&C)"), this,
                       [this] { CopySelectionToClipboard(false); });
    }
    if (item == nullptr || IsFolderItem(item)) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QAction* paste = menu.addAction(QStringLiteral("粘贴(&P)"), this, [this] { Paste(); });
        paste->setEnabled(realFolder && data != nullptr && data->hasUrls());
    }
    menu.addSeparator();
    if (item == nullptr) {
        menu.addAction(QStringLiteral("刷新(&E)"), this, [this] { emit RefreshRequested(); });
    } else {
        menu.addAction(QStringLiteral("删除"), this, [this] { DeleteSelection(); });
        menu.addAction(QStringLiteral("重命名(&M)"), this, [this] { StartRename(); });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("属性(&R)"), this, [this] { ShowProperties(); });
    menu.exec(at);
}

}  // namespace dorvel
