#include "Dorvel/ui/dlg_file.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <system_error>

#include "Dorvel/folder_reading.h"
#include "Dorvel/ui/file_list.h"
#include "Dorvel/ui/panels.h"
#include "Dorvel/ui/qt_text.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "wedm/notifier.h"
#include "wedm/profile_host.h"

namespace dorvel {

namespace {

constexpr int kMinimumWidth = 585;
constexpr int kMinimumHeight = 455;
constexpr int kFavouriteMenuBase = 3201;
// The status line's word while OK stops the dialog's work, or waits for the disk.
const char16_t kOpening[] = u"正在打开文件,请稍等...";

bool IsPseudo(const std::u16string& path) {
    return path == kComputerPath || path == kNetworkPath;
}

QLabel* Label(int id, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    if (id != 0) {
        label->setObjectName(QString::number(id));
    }
    return label;
}

}  // namespace

PikmorEntries LoadPikmor() {
    // Loaded by path from the program folder and kept loaded.
    static void* library = [] {
        const std::string path = (wedm::ProgramFolder() / wedm::kPikmorLibrary).string();
        return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    PikmorEntries entries;
    if (library != nullptr) {
        entries.ddx = reinterpret_cast<ThumbDDXFunction>(dlsym(library, "ThumbDDX"));
        entries.draw = reinterpret_cast<ThumbDrawFunction>(dlsym(library, "ThumbDraw"));
        entries.zoom = reinterpret_cast<ThumbZoomFunction>(dlsym(library, "ThumbZoom"));
        if (entries.ddx == nullptr || entries.draw == nullptr || entries.zoom == nullptr) {
            entries = {};
        }
    }
    return entries;
}

namespace {

// The label the system names a drive's device by (/dev/disk/by-label holds its links, blanks
// and other bytes escaped as "\x20"); empty without one. Only /dev is read, never the drive.
QString LabelOf(const std::string& device) {
    namespace fs = std::filesystem;
    if (device.rfind("/dev/", 0) != 0) {
        return {};
    }
    std::error_code error;
    const fs::path real = fs::canonical(device, error);
    if (error) {
        return {};
    }
    for (fs::directory_iterator it("/dev/disk/by-label", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code linkError;
        if (fs::canonical(it->path(), linkError) != real || linkError) {
            continue;
        }
        const std::string escaped = it->path().filename().native();
        std::string label;
        for (std::size_t i = 0; i < escaped.size(); ++i) {
            if (escaped.compare(i, 2, "\\x") == 0 && i + 3 < escaped.size() &&
                std::isxdigit(static_cast<unsigned char>(escaped[i + 2])) != 0 &&
                std::isxdigit(static_cast<unsigned char>(escaped[i + 3])) != 0) {
                label.push_back(
                    static_cast<char>(std::stoi(escaped.substr(i + 2, 2), nullptr, 16)));
                i += 3;
            } else {
                label.push_back(escaped[i]);
            }
        }
        return QString::fromUtf8(label);
    }
    return {};
}

bool Within(const std::string& path, std::string_view folder) {
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

void CurrentMounts(std::vector<Mount>& drives, std::vector<Mount>& shares) {
    drives.clear();
    shares.clear();
    // The mount table alone tells the drives and shares: a mounted file system is never
    // asked (statfs), which would wait for good on one that stops answering.
    std::ifstream in("/proc/self/mountinfo");
    const std::string table{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> listed;
    for (const MountLine& mount : ParseMountTable(table)) {
        // The system's own special mounts.
        if (Within(mount.root, "/dev") || Within(mount.root, "/proc") ||
            Within(mount.root, "/sys") || Within(mount.root, "/var/run") ||
            Within(mount.root, "/var/lock") || mount.type == "rootfs") {
            continue;
        }
        const bool share = IsNetworkFileSystem(mount.type);
        if ((!share && !IsDriveMount(mount.device, mount.type, mount.root)) ||
            !listed.insert(mount.root).second) {
            continue;
        }
        const std::u16string path = wedm::FileNameToUtf16(mount.root);
        const QString label = share ? QString() : LabelOf(mount.device);
        const QString shown = mount.root == "/" ? QStringLiteral("文件系统 (/)")
                                                : (label.isEmpty() ? Q(path) : label) +
                                                      QStringLiteral(" (") + Q(path) + u')';
        (share ? shares : drives).push_back({U(shown), path});
    }
    const auto byPath = [](const Mount& a, const Mount& b) { return a.path < b.path; };
    std::sort(drives.begin(), drives.end(), byPath);
    std::sort(shares.begin(), shares.end(), byPath);
}

Places CurrentPlaces() {
    Places places;
    places.home = U(QDir::homePath());
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    places.desktop = U(QFileInfo(desktop).isDir() ? desktop : QDir::homePath());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    places.documents = U(QFileInfo(documents).isDir() ? documents : QDir::homePath());
    CurrentMounts(places.drives, places.shares);
    if (places.desktop != places.home) {
        const QDir dir(Q(places.desktop));
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            places.desktopFolders.push_back(U(entry.absoluteFilePath()));
        }
    }
    return places;
}

CDlgFile::CDlgFile(const DialogRequest& request, wedm::Notifier& notifier,
                   const PikmorEntries& pikmor, const Places& places, QWidget* parent)
    : QDialog(parent), request_(request), notifier_(notifier), pikmor_(pikmor), places_(places) {
    setObjectName(QStringLiteral("3000"));
    setWindowTitle(request.openMode ? QStringLiteral("打开") : QStringLiteral("另存为"));
    setSizeGripEnabled(true);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    combo_ = new CDirCB(this);
    tool_ = new CDlgTool(this);
    list_ = new CFileList(notifier_, this);
    list_->SetPlaces(places_);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("3013"));
    auto* previewPage = new QWidget;
    auto* previewColumn = new QVBoxLayout(previewPage);
    previewColumn->setContentsMargins(4, 4, 4, 4);
    // The preview control's id is taken by fields of the panels too: the box is bound
    // inside a frame of its own.
    auto* previewFrame = new QFrame(previewPage);
    previewFrame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(previewFrame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    previewHolder_ = new QWidget(previewFrame);
    previewHolder_->setObjectName(QStringLiteral("3022"));
    previewHolder_->setMinimumSize(180, 150);
    frameLayout->addWidget(previewHolder_);
    info_ = new CDlgInfo(previewPage);
    previewColumn->addWidget(previewFrame, 1);
    previewColumn->addWidget(info_);
    find_ = new CDlgFind(*list_);
    tabs_->addTab(previewPage, QStringLiteral("图形预览 "));
    tabs_->addTab(find_, QStringLiteral("文件搜索 "));
    nameField_ = new QLineEdit(this);
    nameField_->setObjectName(QStringLiteral("3037"));
    types_ = new QComboBox(this);
    types_->setObjectName(QStringLiteral("3028"));
    ok_ = new QPushButton(
        request.openMode ? QStringLiteral("打开(&O)") : QStringLiteral("保存(&S)"), this);
    ok_->setObjectName(QStringLiteral("1"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    status_ = Label(3034, QString(), this);
    QLabel* date = Label(3036, QString(), this);
    QLabel* type = Label(3035, QString(), this);
    for (QLabel* label : {status_, date, type}) {
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
    }

    // The folder combo takes the width the tool bar leaves, over the list and the tabs.
    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    QLabel* lookIn = Label(0, QStringLiteral("查找范围(&I)"), this);
    lookIn->setBuddy(combo_);
    top->addWidget(lookIn);
    top->addWidget(combo_, 1);
    top->addWidget(tool_);
    grid->addLayout(top, 0, 0, 1, 4);
    grid->addWidget(list_->Pages(), 1, 0, 1, 3);
    grid->addWidget(tabs_, 1, 3, 3, 1);
    QLabel* nameLabel = Label(3017, QStringLiteral("文件名(&N)"), this);
    nameLabel->setBuddy(nameField_);
    QLabel* typeLabel = Label(3018, QStringLiteral("文件类型(&T)"), this);
    typeLabel->setBuddy(types_);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(nameField_, 2, 1);
    grid->addWidget(ok_, 2, 2);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(types_, 3, 1);
    grid->addWidget(cancel, 3, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(date);
    bottom->addWidget(type);
    grid->addLayout(bottom, 4, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);

    connect(ok_, &QPushButton::clicked, this, &CDlgFile::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgFile::reject);
    connect(combo_, &CDirCB::FolderChosen, this, &CDlgFile::GoToComboFolder);
    connect(tool_->back, &QToolButton::clicked, this, &CDlgFile::Back);
    connect(tool_->up, &QToolButton::clicked, this, &CDlgFile::Up);
    connect(tool_->newFolder, &QToolButton::clicked, this, &CDlgFile::NewFolder);
    connect(tool_->byName, &QToolButton::clicked, this, [this] { list_->SortBy(0); });
    connect(tool_->byTime, &QToolButton::clicked, this, [this] { list_->SortBy(1); });
    connect(tool_->favourites, &QToolButton::clicked, this, &CDlgFile::ShowFavouritesMenu);
    connect(list_, &CFileList::SortChanged, tool_, &CDlgTool::ShowSort);
    connect(list_, &CFileList::StatusChanged, status_, &QLabel::setText);
    connect(list_, &CFileList::RefreshRequested, this, &CDlgFile::RefreshList);
    connect(list_, &CFileList::OpenRequested, this, &CDlgFile::OpenEntry);
    connect(list_, &CFileList::ItemChosen, this, &CDlgFile::OnItemClicked);
    // The list makes its first row current when it takes the focus, without selecting it:
    // that row is not chosen.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (list_->Idle() && (item == nullptr || item->isSelected())) {
            OnItemSelected(item);
        }
    });
    connect(list_, &QTreeWidget::itemClicked, this, &CDlgFile::OnItemClicked);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgFile::SelectionChanged);
    // The chosen entry renamed: its old name is gone, and a preview still waiting for the
    // worker would read nothing there. It is named and previewed again by its new path.
    connect(list_, &CFileList::Renamed, this, [this](QTreeWidgetItem* item) {
        if (IsChosen(item)) {
            lastSelected_ = QPersistentModelIndex();
            OnItemSelected(item);
        }
    });
    // Found files gone from the disk go from the list one by one: the chosen one has left.
    connect(list_, &CFileList::EntryLeaving, this, [this](QTreeWidgetItem* item) {
        if (IsChosen(item)) {
            ChosenEntryLeft();
        }
    });
    connect(nameField_, &QLineEdit::textEdited, list_, &CFileList::FindAsYouType);
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        ownName_ = U(text);
        nameTypedLast_ = true;
        LeaveOkAnswer();
    });
    connect(types_, &QComboBox::activated, this, &CDlgFile::ChooseType);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
        if (box_ != nullptr && pikmor_.zoom != nullptr) {
            pikmor_.zoom();
        }
    });
    connect(find_, &CDlgFind::SearchStarted, this, [this] {
        combo_->setEnabled(false);
        types_->setEnabled(false);
        lastSelected_ = QPersistentModelIndex();
    });
    connect(find_, &CDlgFind::SearchEnded, this, [this] {
        combo_->setEnabled(true);
        types_->setEnabled(true);
    });
    connect(find_, &CDlgFind::CancelRequested, this, &CDlgFile::reject);

    // The dialog's start.
    info_->SetHost(request.info != nullptr ? request.host : nullptr, request.info);
    info_->SetReadOnly(request.openMode);
    if (pikmor_.ddx != nullptr) {
        box_ = pikmor_.ddx(previewFrame, 3022);
        boxWidget_ = box_->widget;
        box_->silent = 0;
        box_->stop = 0;
        preview_ = std::make_shared<PreviewWork>();
        preview_->draw = pikmor_.draw;
        preview_->box = box_;
    }
    combo_->FillRoots(places_);
    if (!request.openMode) {
        name_ = request.name.empty() ? std::u16string(u"无标题") : request.name;
        ownName_ = name_;
    }
    // Whether the folder is there is asked by its reading, not here: its drive may not answer.
    folder_ = request.folder.empty() ? places_.documents : request.folder;
    while (folder_.size() > 1 && folder_.back() == u'/') {
        folder_.pop_back();
    }
    if (combo_->SelectPath(folder_) < 0) {
        folder_ = U(QDir::currentPath());
    }
    startFolder_ = folder_;
    if (request.host != nullptr) {
        favourites_ = ReadFavourites(*request.host);
    }
    list_->SetFavourites(favourites_);
    connect(list_, &CFileList::Loaded, this, &CDlgFile::FolderRead);
    connect(list_, &CFileList::ReadFailed, this, &CDlgFile::FolderNotRead);
    for (const FileType& type : ParseFilter(request.filter)) {
        types_->addItem(Q(type.description), Q(type.patterns));
    }
    if (types_->count() == 0) {
        types_->addItem(QStringLiteral("所有文件(*.*)"), QStringLiteral("*"));
    }
    pattern_ = U(types_->itemData(0).toString());
    types_->setCurrentIndex(0);
    ChooseType(0);
    if (!request.openMode) {
        nameField_->setText(Q(name_));
        info_->ShowGivenInfo();
    }
    // The proposed name is chosen when the folder lists it.
    afterRead_ = {};
    afterRead_.select = true;
    nameField_->setFocus();

    for (const auto& mounts : {places_.drives, places_.shares}) {
        for (const Mount& mount : mounts) {
            mountPaths_.push_back(mount.path);
        }
    }
    mountTimer_.setInterval(2000);
    connect(&mountTimer_, &QTimer::timeout, this, [this] {
        std::vector<Mount> drives;
        std::vector<Mount> shares;
        CurrentMounts(drives, shares);
        std::vector<std::u16string> paths;
        for (const auto& mounts : {drives, shares}) {
            for (const Mount& mount : mounts) {
                paths.push_back(mount.path);
            }
        }
        if (paths != mountPaths_) {
            mountPaths_ = paths;
            MountsChanged(drives, shares);
        }
    });
    mountTimer_.start();

    okSlow_.setSingleShot(true);
    okSlow_.setInterval(300);
    connect(&okSlow_, &QTimer::timeout, this, [this] {
        if (okAwaited_) {
            statusBeforeWait_ = status_->text();
            status_->setText(u' ' + QString::fromUtf16(kOpening));
        }
    });
}

CDlgFile::~CDlgFile() {
    // Answers still on their way find no dialog.
    answers_.Close();
    find_->Abort();
    if (preview_ != nullptr) {
        std::lock_guard lock(preview_->mutex);
        preview_->pending = false;
    }
    if (box_ != nullptr && boxWidget_ != nullptr) {
        box_->stop = 1;
        box_->mode = wedm::kBoxEmpty;
    }
}

void CDlgFile::EnableUp() {
    tool_->up->setEnabled(combo_->Tree().Selected() > 0);
}

void CDlgFile::GoToFolder(const std::u16string& folder, const std::u16string& pattern,
                          bool record) {
    LeaveOkAnswer();
    lastSelected_ = QPersistentModelIndex();
    list_->SetStatusText(nullptr);
    // The folder left is recorded once the new one is read: the reading tells whether the two
    // are one folder by different paths.
    if (!record) {
        leaving_.clear();
    } else if (list_->ShowsReadFolder() && list_->Folder() != folder) {
        leaving_ = list_->Folder();
    }
    afterRead_ = {};
    tool_->back->setEnabled(!history_.empty());
    folder_ = folder;
    combo_->SelectPath(folder_);
    EnableUp();
    BlankPreview();
    list_->LoadFolder(folder_, pattern);
    nameField_->setFocus();
}

void CDlgFile::BlankPreview() {
    // A preview of a file no longer chosen, drawn or still on its way, is not shown.
    if (preview_ != nullptr) {
        std::lock_guard lock(preview_->mutex);
        preview_->pending = false;
        ++preview_->generation;
    }
    for (const char* id : {"3035", "3036"}) {
        if (QLabel* text = findChild<QLabel*>(QString::fromLatin1(id))) {
            text->clear();
        }
    }
    // Saving, the panel goes back to the texts being saved.
    if (request_.openMode) {
        info_->ShowTexts({});
    } else if (infoShowsFile_) {
        info_->ShowGivenInfo();
        infoShowsFile_ = false;
    }
    if (box_ != nullptr && boxWidget_ != nullptr) {
        // The next selection clears the stop flag again.
        box_->stop = 1;
        box_->mode = wedm::kBoxEmpty;
        boxWidget_->update();
    }
}

void CDlgFile::Back() {
    if (history_.empty()) {
        return;
    }
    const std::u16string folder = history_.back();
    history_.pop_back();
    // A step back records nothing.
    GoToFolder(folder, pattern_, false);
}

void CDlgFile::Up() {
    combo_->GoUp();
    GoToComboFolder();
}

void CDlgFile::GoToComboFolder() {
    const std::u16string folder = combo_->SelectedPath();
    if (folder != list_->Folder() || list_->ShowsSearchResults()) {
        GoToFolder(folder, pattern_);
    }
}

void CDlgFile::EnterFolder(const std::u16string& folder) {
    // Saving, the name given stays for the folder entered; opening, the field names entries of
    // the shown folder only.
    if (request_.openMode) {
        ownName_.clear();
    }
    nameField_->setText(Q(ownName_));
    GoToFolder(folder, pattern_);
}

void CDlgFile::NewFolder() {
    if (!list_->ShowsReadFolder()) {
        return;
    }
    // Made by a worker: the drive may not answer.
    const std::u16string folder = list_->Folder();
    answers_.Run(
        [folder] { return MakeNewFolder(folder); },
        [this, folder](const std::optional<std::u16string>& made) { NewFolderMade(folder, made); },
        [this] { notifier_.Show(kNotStarted, wedm::kMbIconExclamation); });
}

void CDlgFile::NewFolderMade(const std::u16string& folder,
                             const std::optional<std::u16string>& made) {
    // The operator has gone to another folder, or closed the dialog: the folder made is
    // listed when its folder is shown again, and a failure is no longer about "here".
    if (list_->Folder() != folder || !isVisible()) {
        return;
    }
    if (!made) {
        notifier_.Show(u"无法在此创建新文件夹。", wedm::kMbIconExclamation);
        return;
    }
    name_ = *made;
    // The new folder is chosen, and named in the name field: OK goes into it.
    Reload(true);
    afterRead_.nameField = *made;
    list_->setFocus();
}

void CDlgFile::RefreshList() {
    Reload(true);
}

void CDlgFile::Reload(bool keepNameField) {
    // Over search results too: the shown folder comes back in place of the results.
    // The rows are new: the entry chosen is looked for by its name once they come. A reload
    // over one still reading keeps what that one was to do.
    AfterRead after = afterRead_;
    after.select = true;
    after.chosen = after.chosen || lastSelected_.isValid();
    after.keepNameField = keepNameField;
    lastSelected_ = QPersistentModelIndex();
    list_->LoadFolder(list_->Folder(), list_->Pattern());
    afterRead_ = after;
}

void CDlgFile::FolderRead() {
    if (!leaving_.empty() && !list_->SameAsBefore()) {
        history_.push_back(leaving_);
    }
    leaving_.clear();
    tool_->back->setEnabled(!history_.empty());
    startFolder_.clear();
    const AfterRead after = afterRead_;
    afterRead_ = {};
    if (!after.select) {
        return;
    }
    // The entry chosen comes back chosen and shown as choosing it shows it; one that is not
    // listed now (deleted, renamed or moved, here or by another program) has left.
    keepNameField_ = after.keepNameField;
    listChoosing_ = true;
    const int found = list_->SelectByName(name_);
    listChoosing_ = false;
    keepNameField_ = false;
    if (found < 0) {
        if (after.chosen) {
            ChosenEntryLeft();
        } else {
            BlankPreview();
        }
    } else if (!after.nameField.empty()) {
        nameField_->setText(Q(after.nameField));
    }
}

void CDlgFile::FolderNotRead(int error) {
    leaving_.clear();
    const AfterRead after = afterRead_;
    afterRead_ = {};
    if (after.chosen) {
        ChosenEntryLeft();
    }
    const std::u16string shown = list_->Folder();
    // A start folder that is not there: the documents; a favourite that is not: it goes.
    if (IsMissingFolder(error) && shown == startFolder_ && shown != places_.documents) {
        startFolder_.clear();
        GoToFolder(places_.documents, pattern_, false);
        return;
    }
    startFolder_.clear();
    if (IsMissingFolder(error)) {
        const auto at = std::find(favourites_.begin(), favourites_.end(), shown);
        if (at != favourites_.end() && shown == favouriteTried_) {
            favourites_.erase(at);
            list_->SetFavourites(favourites_);
            favouritesChanged_ = true;
        }
    }
    favouriteTried_.clear();
}

bool CDlgFile::IsChosen(const QTreeWidgetItem* item) const {
    return item != nullptr && lastSelected_.isValid() && lastSelected_ == list_->IndexOf(item);
}

void CDlgFile::ShowNoFile() {
    // Nothing of a file chosen before stays on show, and the status line tells the list's
    // count again in place of the file's size.
    BlankPreview();
    list_->SetStatusText(nullptr);
}

void CDlgFile::ChosenEntryLeft() {
    // Its name would open or overwrite what the list no longer shows; a name typed over it
    // is the operator's and stays.
    if (U(nameField_->text().trimmed()) == name_) {
        nameField_->clear();
    }
    name_.clear();
    lastSelected_ = QPersistentModelIndex();
    ShowNoFile();
}

QTreeWidgetItem* CDlgFile::ChosenItem() const {
    QTreeWidgetItem* item =
        lastSelected_.isValid() ? list_->topLevelItem(lastSelected_.row()) : nullptr;
    return item != nullptr && item->isSelected() ? item : nullptr;
}

void CDlgFile::NameInField(const QTreeWidgetItem* item) {
    if (!list_->IsFolderItem(item)) {
        nameField_->setText(item->text(0));
    } else {
        // A folder is no name to open; saving, the name given stays to be saved in it.
        nameField_->setText(request_.openMode ? QString() : Q(ownName_));
    }
}

void CDlgFile::SelectionChanged(const QItemSelection& added) {
    // An entry the keyboard selects again (Ctrl+Space) is chosen as a click chooses it.
    QTreeWidgetItem* current = list_->currentItem();
    if (list_->Idle() && current != nullptr && current->isSelected() && !IsChosen(current) &&
        added.contains(list_->IndexOf(current))) {
        OnItemSelected(current);
        return;
    }
    // The chosen entry left the selection: a Ctrl+click took it out, or another entry was
    // chosen in its place. The current entry, when selected, is chosen; else the latest chosen
    // before it that is still selected; with none the field shows the name the operator gave.
    if (!lastSelected_.isValid() || list_->selectionModel()->isSelected(lastSelected_)) {
        return;
    }
    QTreeWidgetItem* next = list_->currentItem();
    if (next != nullptr && !next->isSelected()) {
        next = nullptr;
    }
    for (auto at = chosenOrder_.rbegin(); at != chosenOrder_.rend() && next == nullptr; ++at) {
        if (at->isValid() && list_->selectionModel()->isSelected(*at)) {
            next = list_->topLevelItem(at->row());
        }
    }
    if (next == nullptr && !list_->selectedItems().isEmpty()) {
        next = list_->selectedItems().first();
    }
    lastSelected_ = QPersistentModelIndex();
    if (next != nullptr) {
        OnItemSelected(next);
        return;
    }
    name_.clear();
    nameField_->setText(Q(ownName_));
    ShowNoFile();
}

void CDlgFile::ShowAgain() {
    // The stop emptied the box and took the status line, and the folder was not watched: what
    // changed in it shows now, the entry chosen is chosen and previewed again, and the status
    // line tells the list. Search results stay, with their chosen file drawn again.
    if (!list_->ShowsSearchResults()) {
        RefreshList();
        return;
    }
    list_->SetStatusText(nullptr);
    QTreeWidgetItem* item = ChosenItem();
    if (box_ != nullptr && item != nullptr && !list_->IsFolderItem(item)) {
        box_->stop = 0;
        StartPreview(list_->PathOf(item));
    }
}

void CDlgFile::ChooseType(int index) {
    const std::u16string chosen = U(types_->itemData(index).toString());
    if (!EqualNoCase(chosen, list_->Pattern()) || list_->ShowsSearchResults() ||
        list_->Folder().empty()) {
        pattern_ = chosen;
        GoToFolder(folder_, pattern_);
    }
    pattern_ = U(Q(chosen).toLower());
    const bool native = IsNativePattern(pattern_);
    find_->SetNativeType(native);
    if (!request_.openMode) {
        info_->SetReadOnly(!native);
    }
    if (tabs_->currentIndex() == 1) {
        tabs_->setCurrentIndex(0);
    }
    if (box_ != nullptr) {
        pikmor_.zoom();
    }
}

void CDlgFile::OnItemSelected(QTreeWidgetItem* item) {
    const int index = item == nullptr ? -1 : list_->indexOfTopLevelItem(item);
    if (index < 0) {
        lastSelected_ = QPersistentModelIndex();
        list_->SetStatusText(nullptr);
        return;
    }
    if (IsChosen(item)) {
        return;
    }
    // The operator chose another entry than the one an awaited OK acts on (a click, a key, a
    // menu): he went past that OK, and its answer is left, whatever the list did meanwhile.
    if (okAwaited_ && !listChoosing_ && (!okEntry_ || *okEntry_ != list_->PathOf(item))) {
        LeaveOkAnswer();
    }
    // A found file another program removed before the watch of its folder told: once the
    // drive says so, nothing of it is shown or named, and it leaves the results.
    if (list_->ShowsSearchResults() && !list_->IsFolderItem(item)) {
        const std::u16string path = list_->PathOf(item);
        const QString folder = item->text(1);
        answers_.Run([path] { return EntryGone(path); },
                     [this, path, folder](bool gone) {
                         if (!gone) {
                             return;
                         }
                         const QTreeWidgetItem* chosen = ChosenItem();
                         if (chosen != nullptr && list_->PathOf(chosen) == path) {
                             ChosenEntryLeft();
                         }
                         list_->RecheckFoundIn(folder);
                     });
    }
    // A file chosen, among search results too, is shown on the preview tab.
    if (tabs_->currentIndex() == 1) {
        tabs_->setCurrentIndex(0);
    }
    if (list_->IsFolderItem(item)) {
        ShowNoFile();
    } else {
        if (box_ != nullptr) {
            box_->stop = 0;
        }
        StartPreview(list_->PathOf(item));
    }
    if (!keepNameField_) {
        NameInField(item);
        nameTypedLast_ = false;
    }
    name_ = U(item->text(0));
    lastSelected_ = list_->IndexOf(item);
    std::erase_if(chosenOrder_, [this](const QPersistentModelIndex& entry) {
        return entry == lastSelected_ || !list_->selectionModel()->isSelected(entry);
    });
    chosenOrder_.push_back(lastSelected_);
}

void CDlgFile::OnItemClicked(QTreeWidgetItem* item) {
    // A click that takes the entry out of the selection chooses nothing.
    if (item == nullptr || !item->isSelected()) {
        return;
    }
    OnItemSelected(item);
    if (IsChosen(item)) {
        NameInField(item);
    }
}

void CDlgFile::OpenEntry(QTreeWidgetItem* item) {
    if (item != nullptr) {
        // The entry alone is selected and named, so that OK takes it.
        if (list_->selectedItems() != QList<QTreeWidgetItem*>{item}) {
            list_->clearSelection();
            list_->setCurrentItem(item);
            item->setSelected(true);
        }
        OnItemClicked(item);
        // A found file found gone is not chosen: nothing typed is opened in its place.
        if (!IsChosen(item)) {
            return;
        }
        if (list_->IsFolderItem(item)) {
            EnterFolder(list_->PathOf(item));
            return;
        }
    }
    accept();
}

void CDlgFile::StartPreview(const std::u16string& path) {
    if (box_ == nullptr) {
        return;
    }
    {
        std::lock_guard lock(preview_->mutex);
        preview_->path = path;
        preview_->pending = true;
        // The worker drawing takes it up when its drawing ends.
        if (preview_->busy) {
            return;
        }
        preview_->busy = true;
    }
    ++previewsUnanswered_;
    answers_.Run([work = preview_] { return DrawPending(work); },
                 [this](const PreviewDrawn& drawn) {
                     --previewsUnanswered_;
                     ShowDrawn(drawn);
                 },
                 [this] {
                     --previewsUnanswered_;
                     {
                         std::lock_guard lock(preview_->mutex);
                         preview_->busy = false;
                         preview_->pending = false;
                     }
                     // Where the preview would tell the file's size, it tells why there is none.
                     status_->setText(u' ' + QString::fromUtf16(kNotStarted));
                 });
}

CDlgFile::PreviewDrawn CDlgFile::DrawPending(const std::shared_ptr<PreviewWork>& work) {
    PreviewDrawn drawn;
    std::unique_lock lock(work->mutex);
    while (work->pending) {
        const std::u16string path = work->path;
        const unsigned generation = work->generation;
        work->pending = false;
        lock.unlock();
        work->draw(path.c_str());
        lock.lock();
        // A newer selection is drawn next; only the last one's texts are shown.
        drawn = {};
        if (!work->pending && work->box->stop == 0) {
            drawn = {true,
                     generation,
                     {work->box->title, work->box->writer, work->box->user, work->box->material,
                      work->box->remark}};
        }
    }
    // Ended under the lock: a request from now on starts a worker of its own.
    work->busy = false;
    return drawn;
}

void CDlgFile::ShowDrawn(const PreviewDrawn& drawn) {
    {
        std::lock_guard lock(preview_->mutex);
        if (!drawn.shown || drawn.generation != preview_->generation) {
            return;
        }
    }
    // The texts being saved stay; a preview only shows what a file holds.
    if (request_.openMode || info_->ReadOnly()) {
        info_->ShowTexts(drawn.texts);
        infoShowsFile_ = !request_.openMode;
    }
}

bool CDlgFile::WaitForPreview() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto done = [this] {
        if (preview_ == nullptr) {
            return true;
        }
        std::lock_guard lock(preview_->mutex);
        return !preview_->pending && previewsUnanswered_ == 0 && box_->idle == 1;
    };
    while (!done() && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return done();
}

void CDlgFile::ShowFavouritesMenu() {
    QMenu menu(this);
    // Which favourite the shown folder is was found out while it was read.
    const bool listed = list_->ShownFavourite() >= 0;
    menu.addAction(listed ? QStringLiteral("从收藏中移除") : QStringLiteral("添加到收藏夹"), this,
                   &CDlgFile::AddOrRemoveFavourite);
    menu.addSeparator();
    if (favourites_.empty()) {
        menu.addAction(QStringLiteral("(没有收藏)"))->setEnabled(false);
    }
    for (std::size_t i = 0; i < favourites_.size(); ++i) {
        QAction* action = menu.addAction(Q(favourites_[i]), this, [this, i] { GoToFavourite(i); });
        action->setObjectName(QString::number(kFavouriteMenuBase + static_cast<int>(i)));
    }
    const QRect button = tool_->favourites->rect();
    QPoint at = tool_->favourites->mapToGlobal(button.bottomRight());
    at.rx() -= menu.sizeHint().width();
    menu.exec(at);
}

void CDlgFile::AddOrRemoveFavourite() {
    if (IsPseudo(folder_)) {
        return;
    }
    const int shown = list_->ShownFavourite();
    if (shown >= 0 && shown < static_cast<int>(favourites_.size())) {
        favourites_.erase(favourites_.begin() + shown);
        list_->SetShownFavourite(-1);
    } else {
        favourites_.insert(favourites_.begin(), folder_);
        list_->SetShownFavourite(0);
    }
    list_->SetFavourites(favourites_);
    favouritesChanged_ = true;
}

void CDlgFile::GoToFavourite(std::size_t index) {
    if (index >= favourites_.size()) {
        return;
    }
    // One that is not there goes from the favourites when its reading says so.
    const std::u16string folder = favourites_[index];
    GoToFolder(folder, pattern_);
    favouriteTried_ = folder;
}

void CDlgFile::MountsChanged(const std::vector<Mount>& drives, const std::vector<Mount>& shares) {
    places_.drives = drives;
    places_.shares = shares;
    list_->SetPlaces(places_);
    combo_->RefreshMounts(drives, shares);
    combo_->SelectPath(folder_);
    if (IsPseudo(list_->Folder())) {
        RefreshList();
    }
}

void CDlgFile::StopAll() {
    // Nothing is waited for: the search ends here at once, and its worker, maybe stuck on a
    // drive, is left to end by itself.
    list_->StopWatching();
    find_->Abort();
    if (box_ != nullptr) {
        box_->mode = wedm::kBoxEmpty;
        box_->stop = 1;
    }
    // The preview is not waited for: what it draws now is dropped, as its box is stopped and
    // its texts are of an older generation.
    if (preview_ != nullptr) {
        std::lock_guard lock(preview_->mutex);
        preview_->pending = false;
        ++preview_->generation;
    }
}

OkQuestion CDlgFile::OkAsked() const {
    OkQuestion question;
    question.openMode = request_.openMode;
    question.name = U(nameField_->text().trimmed());
    question.folder = folder_;
    question.currentFolder = U(QDir::currentPath());
    question.patterns = pattern_;
    // What OK acts on is the entry named, previewed and told of on the status line: the one
    // chosen last, by its own path (found files in two folders may share a name).
    if (const QTreeWidgetItem* selected = ChosenItem()) {
        question.hasEntry = true;
        question.entryIsFolder = list_->IsFolderItem(selected);
        question.entryPath = list_->PathOf(selected);
        question.entryLabel = U(selected->text(0));
    }
    return question;
}

void CDlgFile::accept() {
    // An earlier OK still waiting for its answer gives way to this one.
    LeaveOkAnswer();
    const unsigned generation = okGeneration_;
    const OkQuestion question = OkAsked();
    okListings_ = list_->Listings();
    okWhileReading_ = list_->Reading();
    // A folder chosen by the operator's last click or key, or named by its label, and an
    // empty name need no look at the disk.
    const bool folderChosen =
        question.entryIsFolder && (!nameTypedLast_ || question.name == question.entryLabel);
    if (question.name.empty() || folderChosen) {
        OkFacts facts;
        facts.namesEntry = question.hasEntry && question.name == question.entryLabel;
        TakeOkAnswer(generation, question, facts);
        return;
    }
    okAwaited_ = true;
    okEntry_.reset();
    if (question.hasEntry) {
        okEntry_ = question.entryPath;
    }
    setCursor(Qt::BusyCursor);
    okSlow_.start();
    answers_.Run([question] { return AskDiskForOk(question); },
                 [this, generation, question](const OkFacts& facts) {
                     TakeOkAnswer(generation, question, facts);
                 },
                 [this, generation] {
                     if (generation == okGeneration_) {
                         LeaveOkAnswer();
                         notifier_.Show(kNotStarted, wedm::kMbIconExclamation);
                     }
                 });
}

void CDlgFile::LeaveOkAnswer() {
    ++okGeneration_;
    EndOkWait();
}

void CDlgFile::EndOkWait() {
    if (!okAwaited_) {
        return;
    }
    okAwaited_ = false;
    unsetCursor();
    if (!okSlow_.isActive() && status_->text() == u' ' + QString::fromUtf16(kOpening)) {
        status_->setText(statusBeforeWait_);
    }
    okSlow_.stop();
}

void CDlgFile::TakeOkAnswer(unsigned generation, const OkQuestion& question, const OkFacts& facts) {
    // Another OK, a name typed, another folder shown or the dialog closed since: left.
    if (generation != okGeneration_) {
        return;
    }
    // The entry OK acts on left the choice: the answer is of something OK no longer acts on.
    // (Another entry chosen, a name typed or another folder shown has left it already.) Rows
    // the list read again by itself (the folder changed on disk) are chosen again by it: OK
    // acts on what it was pressed for.
    const bool reread = okWhileReading_ || list_->Reading() || list_->Listings() != okListings_;
    if (!reread && OkAsked().hasEntry != question.hasEntry) {
        LeaveOkAnswer();
        return;
    }
    EndOkWait();
    StopAll();
    // Taken once: a second OK's answer finds a newer count.
    ++okGeneration_;
    DecideOk(question, facts);
}

void CDlgFile::DecideOk(const OkQuestion& question, const OkFacts& facts) {
    // The list, its watch of the folder and the preview go on when the dialog stays open; a
    // folder to be shown next is loaded by its caller.
    const auto resume = [this](bool stays) {
        list_->ResumeWatching();
        find_->EndAbortedSearch();
        if (stays) {
            ShowAgain();
        }
    };
    const std::u16string& name = question.name;
    const auto enter = [&](const std::u16string& folder) {
        resume(false);
        // A name that named the folder is spent; one given before stays for saving there.
        if (ownName_ == name) {
            ownName_.clear();
        }
        EnterFolder(folder);
    };
    // A folder chosen by the operator's last click or key is entered with the name given,
    // which is then saved there.
    if (question.entryIsFolder && !nameTypedLast_) {
        resume(false);
        EnterFolder(question.entryPath);
        return;
    }
    std::u16string chosen;
    if (!name.empty() && question.hasEntry && facts.namesEntry) {
        chosen = question.entryPath;
        if (question.entryIsFolder) {
            enter(chosen);
            return;
        }
    } else if (name.empty()) {
        if (question.entryIsFolder) {
            enter(question.entryPath);
        } else {
            resume(true);
        }
        return;
    } else {
        chosen = facts.chosen;
        // A name that names a folder, as given or with the type's extension, enters it: a
        // folder is nothing to open or to save over.
        if (facts.chosenIsFolder) {
            enter(chosen);
            return;
        }
    }
    // The caller's buffer must hold the path and its terminator.
    if (chosen.size() + 1 > request_.capacity) {
        resume(true);
        notifier_.Show(u"文件路径太长，请选择较短的文件夹或文件名。", wedm::kMbIconExclamation);
        return;
    }
    if (facts.chosenExists) {
        if (!request_.openMode &&
            notifier_.Show(u"文件已存在，要覆盖原文件吗？",
                           wedm::kMbYesNo | wedm::kMbIconQuestion) != wedm::kIdYes) {
            resume(true);
            return;
        }
    } else if (request_.openMode) {
        resume(true);
        notifier_.Show(u"文件不存在，请检查所给的文件名是否正确。", wedm::kMbIconInformation);
        return;
    }
    if (!info_->ReadOnly()) {
        info_->StoreInfo();
    }
    chosen_ = chosen;
    QDialog::accept();
}

void CDlgFile::reject() {
    // An OK still waiting for its answer is given up.
    LeaveOkAnswer();
    StopAll();
    QDialog::reject();
}

void CDlgFile::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (box_ != nullptr && pikmor_.zoom != nullptr) {
        pikmor_.zoom();
    }
}

int RunDialog(const DialogRequest& request, wedm::Notifier& notifier, std::u16string& chosen) {
    const PikmorEntries pikmor = LoadPikmor();
    CDlgFile dialog(request, notifier, pikmor, CurrentPlaces(), QApplication::activeWindow());
    // The stored size, kept inside the screen, centred.
    int width = 550;
    int height = 450;
    if (request.host != nullptr) {
        width = request.host->GetProfileInt(kProfileSection, u"cx", width);
        height = request.host->GetProfileInt(kProfileSection, u"cy", height);
    }
    const QRect screen = QGuiApplication::primaryScreen() != nullptr
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    const int shownWidth = std::max(kMinimumWidth, std::min(width, screen.width() - 100));
    const int shownHeight = std::max(kMinimumHeight, std::min(height, screen.height() - 100));
    dialog.resize(shownWidth, shownHeight);
    dialog.move(screen.x() + (screen.width() - shownWidth) / 2,
                screen.y() + (screen.height() - shownHeight) / 2);
    const int result = dialog.exec();
    if (request.host != nullptr) {
        if (dialog.FavouritesChanged()) {
            WriteFavourites(*request.host, dialog.Favourites());
        }
        if (dialog.width() != width || dialog.height() != height) {
            request.host->WriteProfileInt(kProfileSection, u"cx", dialog.width());
            request.host->WriteProfileInt(kProfileSection, u"cy", dialog.height());
        }
    }
    if (result != QDialog::Accepted) {
        return 0;
    }
    chosen = dialog.ChosenPath();
    return 1;
}

}  // namespace dorvel
