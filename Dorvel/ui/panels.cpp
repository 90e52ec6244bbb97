/*
 * Builds the file dialog's side widgets around the file list: a folder combo that mirrors a folder
 * tree, a tool bar, a drawing-info panel and the drawing search form. The info panel fills its
 * editable boxes from the given texts and from histories in the host's profile, and writes both
 * back only after an edit. The search form runs SearchFolders on a worker, which pushes finds into
 * a mutex-guarded SearchWork it shares with the form. A 40 ms timer, and the worker's own end,
 * drain them into CFileList. End stops the worker, hands over the last batch and ends the list's
 * search.
 */
#include "Dorvel/ui/panels.h"

#include <QCheckBox>
#include <QFileIconProvider>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Dorvel/ui/file_list.h"
#include "Dorvel/ui/qt_text.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "wedm/profile_host.h"

namespace dorvel {

namespace {

// Desktop shares the computer icon, network and share share the network icon, and every other kind
// gets the plain folder icon.
QIcon IconOf(PlaceKind kind) {
    QFileIconProvider icons;
    switch (kind) {
        case PlaceKind::Desktop:
        case PlaceKind::Computer:
            return icons.icon(QAbstractFileIconProvider::Computer);
        case PlaceKind::Drive:
            return icons.icon(QAbstractFileIconProvider::Drive);
        case PlaceKind::Network:
        case PlaceKind::Share:
            return icons.icon(QAbstractFileIconProvider::Network);
        default:
            return icons.icon(QAbstractFileIconProvider::Folder);
    }
}

// The entry's display name beside its indented text.
constexpr int kNameRole = Qt::UserRole + 1;

// Sets the numeric id as the object name and returns the widget, so a widget is made and named in
// one expression.
template <class T>
T* Named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

}  // namespace

// ---- folder combo ----

CDirCB::CDirCB(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("3025"));
    // A deep folder never widens the dialog: the closed box shortens the name instead.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the minimum-contents policy above, the box's width hint counts 12 characters plus the
    // icon rather than the longest entry.
    setMinimumContentsLength(12);
    // activated comes only from the user's choice, not from setCurrentIndex in Rebuild, so
    // refilling the box never emits FolderChosen.
    connect(this, &QComboBox::activated, this, [this](int index) {
        tree_.Select(index);
        emit FolderChosen();
    });
}

void CDirCB::FillRoots(const Places& places) {
    tree_.FillRoots(places);
    Rebuild();
}

void CDirCB::Rebuild() {
    rebuilding_ = true;
    clear();
    for (const DirItem& item : tree_.Items()) {
        // The open list is indented by blanks, so that it is as wide as its deepest entry.
        addItem(IconOf(item.kind), QString(item.indent * 3, u' ') + Q(item.name), Q(item.path));
        setItemData(count() - 1, Q(item.name), kNameRole);
    }
    // Clearing left no current row, so the tree's selection is put back.
    setCurrentIndex(tree_.Selected());
    rebuilding_ = false;
}

int CDirCB::SelectPath(const std::u16string& path) {
    // Only folders are selected; whether one is there is asked by reading it, not here.
    const int index = tree_.SelectPath(path, true);
    Rebuild();
    return index;
}

void CDirCB::paintEvent(QPaintEvent*) {
    // The closed box shows the entry without its indent, cut short with "..." when its
    // name is wider than the box.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The text gets the edit field less the icon and a 4 px gap: a 200 px field with a 16 px icon
    // leaves 180 px. A negative room is clamped to 0.
    const int room =
        field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
    option.currentText = fontMetrics().elidedText(currentData(kNameRole).toString(), Qt::ElideRight,
                                                  std::max(room, 0));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// The rows stay as they are; only the current row follows the tree's new selection.
void CDirCB::GoUp() {
    tree_.GoUp();
    setCurrentIndex(tree_.Selected());
}

void CDirCB::RefreshMounts(const std::vector<Mount>& drives, const std::vector<Mount>& shares) {
    tree_.RefreshMounts(drives, shares);
    Rebuild();
}

// ---- tool bar ----

CDlgTool::CDlgTool(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("3003"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    const auto button = [&](int id, QStyle::StandardPixmap icon, const char* tip) {
        auto* b = Named(new QToolButton(this), id);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    back = button(3021, QStyle::SP_ArrowBack, "转到上一个文件夹");
    // Back stays disabled until it is enabled from outside this constructor.
    back->setEnabled(false);
    up = button(3029, QStyle::SP_FileDialogToParent, "向上一级");
    newFolder = button(3030, QStyle::SP_FileDialogNewFolder, "创建新文件夹");
    byName = button(3031, QStyle::SP_FileDialogListView, "按文件名排序");
    byTime = button(3032, QStyle::SP_FileDialogDetailedView, "按时间排序");
    byName->setCheckable(true);
    byTime->setCheckable(true);
    favourites = Named(new QToolButton(this), 3033);
    favourites->setText(QStringLiteral("我的收藏夹"));
    favourites->setIcon(style()->standardIcon(QStyle::SP_DirLinkIcon));
    favourites->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    favourites->setAutoRaise(true);
    row->addWidget(favourites);
    ShowSort(0);
}

// Mode 0 checks by-name and mode 1 checks by-time; any other mode leaves both unchecked.
void CDlgTool::ShowSort(int mode) {
    byName->setChecked(mode == 0);
    byTime->setChecked(mode == 1);
}

// ---- info panel ----

CDlgInfo::CDlgInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("3019"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(2);
    title_ = Named(new QLineEdit(this), 3027);
    // NoInsert keeps typed text out of the item list, so its items come only from LoadHistory.
    const auto combo = [this](int id) {
        auto* c = Named(new QComboBox(this), id);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    writer_ = combo(3019);
    user_ = combo(3020);
    material_ = combo(3022);
    remark_ = Named(new QLineEdit(this), 3026);
    form->addRow(QStringLiteral("图名:"), title_);
    form->addRow(QStringLiteral("制图:"), writer_);
    form->addRow(QStringLiteral("用户:"), user_);
    form->addRow(QStringLiteral("材料:"), material_);
    form->addRow(QStringLiteral("备注:"), remark_);
    // Every change to the five fields reaches Edited, including the ones ShowTexts makes while
    // initialised_ is false.
    for (QLineEdit* edit : {title_, remark_}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { Edited(); });
    }
    for (QComboBox* c : {writer_, user_, material_}) {
        connect(c, &QComboBox::editTextChanged, this, [this] { Edited(); });
    }
    SetReadOnly(true);
}

void CDlgInfo::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // Without a host nothing can be given back, so nothing can be edited either.
    const bool locked = readOnly || host_ == nullptr;
    title_->setReadOnly(locked);
    remark_->setReadOnly(locked);
    for (QComboBox* c : {writer_, user_, material_}) {
        c->lineEdit()->setReadOnly(locked);
    }
}

void CDlgInfo::ShowTexts(const wedm::DrawingInfoTexts& texts) {
    // Both flags are reset before the fields change, since each set fires the change signals;
    // initialised_ turns true only once all five are filled.
    initialised_ = false;
    modified_ = false;
    title_->setText(Q(texts.title));
    writer_->setEditText(Q(texts.writer));
    user_->setEditText(Q(texts.user));
    material_->setEditText(Q(texts.material));
    remark_->setText(Q(texts.remark));
    initialised_ = true;
}

wedm::DrawingInfoTexts CDlgInfo::Texts() const {
    return {U(title_->text()), U(writer_->currentText()), U(user_->currentText()),
            U(material_->currentText()), U(remark_->text())};
}

// A part is skipped when a listed item starts with it, ignoring case. Given "abcd" then "ABC",
// only "abcd" is kept; given "ABC" then "abcd", both are. host_ must not be null.
void CDlgInfo::LoadHistory(const char16_t* key, QComboBox* combo) {
    combo->clear();
    for (const auto& part : SplitHistory(ReadProfileString(*host_, key))) {
        const QString text = Q(part);
        bool listed = false;
        for (int i = 0; i < combo->count() && !listed; ++i) {
            listed = combo->itemText(i).startsWith(text, Qt::CaseInsensitive);
        }
        if (!listed) {
            combo->addItem(text);
        }
    }
}

void CDlgInfo::SaveHistory(const char16_t* key, QComboBox* combo) {
    const QString text = combo->currentText();
    // An empty box leaves the stored history as it was.
    if (text.isEmpty()) {
        return;
    }
    std::vector<std::u16string> entries;
    for (int i = 0; i < combo->count(); ++i) {
        entries.push_back(U(combo->itemText(i)));
    }
    // The current text and every listed item are joined by JoinHistory and written under this key
    // of kProfileSection.
    host_->WriteProfileString(kProfileSection, key, JoinHistory(U(text), entries).c_str());
}

void CDlgInfo::ShowGivenInfo() {
    // Both the host and the info texts are needed, because the histories come from the first and
    // the shown values from the second.
    if (host_ == nullptr || info_ == nullptr) {
        return;
    }
    // The histories load first, because refilling a combo can change its edit text; ShowTexts then
    // sets the values shown.
    LoadHistory(u"Writer", writer_);
    LoadHistory(u"User", user_);
    LoadHistory(u"Matter", material_);
    ShowTexts(*info_);
}

void CDlgInfo::StoreInfo() {
    // Nothing is written unless an edit was made, a host and info are set and the panel is not
    // read-only; the histories are saved before info_ is overwritten.
    if (!modified_ || host_ == nullptr || info_ == nullptr || readOnly_) {
        return;
    }
    SaveHistory(u"Writer", writer_);
    SaveHistory(u"User", user_);
    SaveHistory(u"Matter", material_);
    *info_ = Texts();
}

// ---- search form ----

CDlgFind::CDlgFind(CFileList& list, QWidget* parent) : QWidget(parent), list_(list) {
    setObjectName(QStringLiteral("3002"));
    auto* column = new QVBoxLayout(this);
    const auto field = [&](const char* label, int id) {
        auto* text = new QLabel(QString::fromUtf8(label), this);
        column->addWidget(text);
        auto* edit = Named(new QLineEdit(this), id);
        // The buddy lets the label's mnemonic put focus on its edit.
        text->setBuddy(edit);
        column->addWidget(edit);
        return edit;
    };
    name = field("要搜索文件名为(&N)", 3027);
    writer = field("制图员", 3019);
    user = field("用户", 3020);
    material = field("材料", 3022);
    subfolders = Named(new QCheckBox(QStringLiteral("包含子文件夹"), this), 3025);
    subfolders->setChecked(true);
    column->addWidget(subfolders);
    progress = Named(new QProgressBar(this), 3024);
    // A range of 0 to 1 at value 0 shows an empty, idle bar; a search switches it to 0 to 0, the
    // busy indicator.
    progress->setRange(0, 1);
    progress->setValue(0);
    progress->setTextVisible(false);
    column->addWidget(progress);
    button = Named(new QPushButton(QStringLiteral("开始搜索"), this), 1);
    button->setDefault(true);
    column->addWidget(button);
    column->addStretch();
    // Both the button and Return in any field go to OnSearchButton, which also stops a search that
    // is running.
    connect(button, &QPushButton::clicked, this, [this] { OnSearchButton(); });
    for (QLineEdit* edit : {name, writer, user, material}) {
        connect(edit, &QLineEdit::returnPressed, this, [this] { OnSearchButton(); });
    }
    drainTimer_.setInterval(40);
    connect(&drainTimer_, &QTimer::timeout, this, [this] { Drain(); });
    // An end the list asks for is shown like a stop from the button.
    connect(&list_, &CFileList::SearchEndAsked, this, [this] { End(true); });
}

CDlgFind::~CDlgFind() {
    // The answer post is closed before Abort, which ends any running search without showing that
    // it ended.
    answers_.Close();
    Abort();
}

void CDlgFind::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit CancelRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CDlgFind::SetNativeType(bool native) {
    // For a non-native type the three info fields are disabled and emptied, so they add nothing to
    // the criteria.
    for (QLineEdit* edit : {writer, user, material}) {
        edit->setEnabled(native);
        if (!native) {
            edit->clear();
        }
    }
}

void CDlgFind::OnSearchButton() {
    if (Searching()) {
        End(true);
        return;
    }
    const FindData criteria = MakeFindData(U(writer->text().trimmed()), U(user->text().trimmed()),
                                           U(material->text().trimmed()), subfolders->isChecked());
    const std::u16string patterns = SearchPatterns(U(name->text().trimmed()), list_.Pattern());
    // The start folders: the shown folder and the folders listed in it, by the path the list
    // names them (the folder reached by another path is found under that path); a search over
    // search results keeps the earlier ones.
    if (!list_.ShowsSearchResults()) {
        const std::u16string& shown = list_.Folder();
        starts_.clear();
        // Only absolute paths become start folders, so a pseudo-folder adds none.
        if (!shown.empty() && shown[0] == u'/') {
            starts_.push_back(shown);
        }
        for (int i = 0; i < list_.topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list_.topLevelItem(i);
            // The folders are taken to be listed before the files, so the scan stops at the first
            // file.
            if (!list_.IsFolderItem(item)) {
                break;
            }
            // A bin listed among them is passed over as it is below them.
            const std::u16string path = list_.PathOf(item);
            if (!path.empty() && path[0] == u'/' &&
                !wedm::IsTrashFolder(wedm::Utf16ToFileName(path))) {
                starts_.push_back(path);
            }
        }
    }
    aborted_ = false;
    auto work = std::make_shared<SearchWork>();
    // The worker starts first; the form and the list change while it runs. Its end shows at
    // once, with the last results, not at the next tick.
    const bool started = answers_.Run(
        [work, criteria, patterns, starts = starts_] {
            SearchFolders(
                starts, patterns, criteria, work->stop,
                [&work](FoundFile&& file) {
                    std::lock_guard lock(work->mutex);
                    work->pending.push_back(std::move(file));
                },
                [&work](const std::u16string&) { ++work->folders; });
            // done is set after the last push, so a drain that sees it and an End that takes once
            // more get every file found.
            work->done = 1;
            return true;
        },
        [this, work](bool) {
            // An answer from an earlier search carries a different work object and is ignored.
            if (work == work_) {
                Drain();
            }
        });
    if (!started) {
        // The form stays as it was.
        const QString refused = QString::fromUtf16(kNotStarted);
        list_.SetStatusText(&refused);
        return;
    }
    // The form, list and state change only once the worker has been accepted.
    work_ = work;
    active_ = true;
    emit SearchStarted();
    button->setText(QStringLiteral("停止搜索"));
    list_.BeginSearch();
    const QString searching = QStringLiteral("正在搜索中,请等待...");
    list_.SetStatusText(&searching);
    progress->setRange(0, 0);
    drainTimer_.start();
}

// The pending files are swapped out under the lock, so the worker waits only for the swap and
// AddFound runs unlocked.
void CDlgFind::TakeFound() {
    std::vector<FoundFile> batch;
    {
        std::lock_guard lock(work_->mutex);
        batch.swap(work_->pending);
    }
    if (!batch.empty()) {
        list_.AddFound(batch);
    }
}

void CDlgFind::Drain() {
    // The worker's last call may come after a stop ended the search here: it tells nothing.
    if (!active_ || work_ == nullptr) {
        return;
    }
    TakeFound();
    if (work_->done != 0) {
        // A file pushed between TakeFound and this check is picked up by the TakeFound inside End.
        End(true);
        return;
    }
    // With 12 folders searched and 3 files listed, the status reads with 12 and 3 filled into the
    // two places.
    const QString searching = QStringLiteral("正在搜索中,请等待... (%1个文件夹，%2个匹配文件)")
                                  .arg(work_->folders.load())
                                  .arg(list_.topLevelItemCount());
    list_.SetStatusText(&searching);
}

void CDlgFind::End(bool shown) {
    if (!active_) {
        return;
    }
    // What was found so far is listed; the worker ends at its next entry, or once its drive
    // answers, and what it finds then is left.
    TakeFound();
    active_ = false;
    drainTimer_.stop();
    // Only the stop flag reaches the worker; its own shared copy keeps SearchWork alive after
    // work_ is reset.
    work_->stop = 1;
    work_.reset();
    list_.EndSearch();
    // An end that is not shown sets aborted_, so that EndAbortedSearch can later reset the button,
    // the bar and the count.
    if (shown) {
        ShowEnded();
    } else {
        aborted_ = true;
    }
}

void CDlgFind::ShowEnded() {
    list_.ShowFoundCount();
    progress->setRange(0, 1);
    progress->setValue(0);
    button->setText(QStringLiteral("开始搜索"));
    emit SearchEnded();
}

void CDlgFind::EndAbortedSearch() {
    if (aborted_) {
        aborted_ = false;
        ShowEnded();
    }
}

// Ends a running search without touching the button, the bar or the count.
void CDlgFind::Abort() {
    End(false);
}

}  // namespace dorvel
