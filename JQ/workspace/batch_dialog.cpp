/*
 * Runs the batch conversion dialog. The constructor builds the controls, fills the type boxes from
 * BatchSourceTypes and BatchTargetTypes, and lists the source folder's files of the first source
 * type. ">>" and "<<" move items between the source list and the convert list, and a change of
 * source type lists the folder again. "转换" and "全部转换" both go through Convert. Convert first runs
 * CheckSettings, which stores the folders and the target extension. It then runs
 * ConvertDrawingFiles with callbacks for the bar, the stop button and overwrite questions, and
 * closes the dialog with a report.
 */
#include "JQ/workspace/batch_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "JQ/code/ui/folder_chooser.h"
#include "JQ/model/batch_conversion.h"
#include "platform/qt/qt_text.h"

namespace jq {

namespace {

// Refusals shown by CheckSettings; each ends the check with 0 and leaves the dialog open.
constexpr char16_t kSameType[] = u"源文件类型与目标文件类型相同，操作没有改变！ ";
constexpr char16_t kNoFolder[] = u"文件夹不存在！ ";
constexpr char16_t kSameFolder[] = u"请选择一个与源文件夹不同的目标文件夹！ ";

using wedm::Q;

// The object name is the id in decimal, so kIdSourceType gives the name "1182".
template <typename Widget>
Widget* Named(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// Extended selection lets shift and ctrl pick several files, which OnAddFiles and OnRemoveFiles
// then move together.
QListWidget* FileList(int id, QWidget* parent) {
    auto* list = Named(new QListWidget(parent), id);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

}  // namespace

CDlgBat::CDlgBat(const QString& sourceFolder, wedm::Notifier& notifier, QWidget* parent)
    : QDialog(parent), notifier_(notifier) {
    setObjectName(QStringLiteral("CDlgBat"));
    setWindowTitle(QStringLiteral("批转换"));
    sourceType_ = Named(new QComboBox(this), kIdSourceType);
    targetType_ = Named(new QComboBox(this), kIdTargetType);
    sourceList_ = FileList(kIdSourceList, this);
    convertList_ = FileList(kIdConvertList, this);
    sourceFolderEdit_ = Named(new QLineEdit(this), kIdSourceFolder);
    sourceFolderEdit_->setEnabled(false);
    targetFolderEdit_ = Named(new QLineEdit(this), kIdTargetFolder);
    overwrite_ = Named(new QCheckBox(QStringLiteral("无提示覆盖同名文件"), this), kIdOverwrite);
    progress_ = Named(new QProgressBar(this), kIdProgress);
    auto* add = Named(new QPushButton(QStringLiteral(">>"), this), kIdAdd);
    auto* remove = Named(new QPushButton(QStringLiteral("<<"), this), kIdRemove);
    auto* all = Named(new QPushButton(QStringLiteral("全部转换"), this), kIdConvertAll);
    auto* convert = Named(new QPushButton(QStringLiteral("转换"), this), 1);
    auto* cancel = Named(new QPushButton(QStringLiteral("取消"), this), 2);
    // Stop has no numeric name and stays disabled until SetRunning(true), the only call that
    // enables it.
    stop_ = new QPushButton(QStringLiteral("停止"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    stop_->setEnabled(false);
    convert->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("源文件类型"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("目标文件类型"), this), 0, 2);
    grid->addWidget(sourceType_, 1, 0);
    grid->addWidget(targetType_, 1, 2);
    grid->addWidget(sourceList_, 2, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(add);
    moves->addWidget(remove);
    moves->addStretch();
    grid->addLayout(moves, 2, 1);
    grid->addWidget(convertList_, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("源文件夹"), this), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("目标文件夹"), this), 3, 2);
    grid->addWidget(sourceFolderEdit_, 4, 0);
    grid->addWidget(targetFolderEdit_, 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(overwrite_);
    buttons->addStretch();
    for (QPushButton* button : {all, convert, stop_, cancel}) {
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(progress_);
    // These are disabled while a conversion runs. The source folder edit is left out because it is
    // always disabled. stop_ is left out because SetRunning sets it to the opposite state.
    controls_ = {sourceType_, targetType_, sourceList_, convertList_, targetFolderEdit_,
                 overwrite_,  add,         remove,      all,          convert,
                 cancel};

    for (const BatchFileType& type : BatchSourceTypes()) {
        sourceType_->addItem(Q(type.label));
    }
    for (const BatchFileType& type : BatchTargetTypes()) {
        targetType_->addItem(Q(type.label));
    }
    sourceType_->setCurrentIndex(0);
    // The target box starts on its second entry. If both entries share an extension, CheckSettings
    // refuses the conversion.
    targetType_->setCurrentIndex(1);
    sourceFolderEdit_->setText(sourceFolder);
    // This listing comes before the currentIndexChanged connection, so the setCurrentIndex calls
    // above trigger no extra listing.
    FillSourceList(sourceFolder);

    connect(sourceType_, &QComboBox::currentIndexChanged, this,
            [this] { OnSelchangeSourceType(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddFiles(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemoveFiles(); });
    connect(all, &QPushButton::clicked, this, [this] { OnConvertAll(); });
    connect(convert, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The click only raises a flag. The stop callback in Convert reads it once processEvents has
    // delivered the click.
    connect(stop_, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
    resize(640, 440);
}

// Replaces both lists with the folder's files of the current source type, which drops any files
// already chosen for conversion.
void CDlgBat::FillSourceList(const QString& folderText) {
    QString folder = folderText;
    // Text of two characters or fewer, including empty text, leaves both lists as they were.
    if (folder.size() <= 2) {
        return;
    }
    // One trailing slash is dropped, so "/data/" is listed as "/data".
    if (folder.endsWith(u'/')) {
        folder.chop(1);
    }
    sourceList_->clear();
    convertList_->clear();
    // currentIndex is -1 when the box has no selection; clamping to 0 keeps the index inside the
    // type list.
    const BatchFileType& type =
        BatchSourceTypes()[static_cast<std::size_t>(std::max(0, sourceType_->currentIndex()))];
    for (const std::u16string& name : ListBatchSources(folder.toStdU16String(), type.extension)) {
        sourceList_->addItem(Q(name));
    }
}

void CDlgBat::OnSelchangeSourceType() {
    FillSourceList(sourceFolderEdit_->text());
}

// Rebuilds the source list in case-insensitive order, so "b", "A", "c" becomes "A", "b", "c". The
// stable sort keeps names that differ only in case in their existing order.
void CDlgBat::SortSourceList() {
    QStringList names;
    for (int i = 0; i < sourceList_->count(); ++i) {
        names.append(sourceList_->item(i)->text());
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    sourceList_->clear();
    sourceList_->addItems(names);
}

void CDlgBat::OnAddFiles() {
    // takeItem hands the item itself to the other list. The row is looked up again for each item
    // because every removal shifts the rows after it.
    for (QListWidgetItem* item : sourceList_->selectedItems()) {
        convertList_->addItem(sourceList_->takeItem(sourceList_->row(item)));
    }
}

void CDlgBat::OnRemoveFiles() {
    for (QListWidgetItem* item : convertList_->selectedItems()) {
        // Items are put back at the top, then SortSourceList restores the alphabetical order.
        sourceList_->insertItem(0, convertList_->takeItem(convertList_->row(item)));
    }
    SortSourceList();
}

// Checks run in this order: same extension, then the target folder (asking for one when the edit
// is empty; cancelling refuses), then existence, then equality with the source folder. Only a full
// pass stores the three fields that Convert reads.
int CDlgBat::CheckSettings() {
    const BatchFileType& source =
        BatchSourceTypes()[static_cast<std::size_t>(std::max(0, sourceType_->currentIndex()))];
    const BatchFileType& target =
        BatchTargetTypes()[static_cast<std::size_t>(std::max(0, targetType_->currentIndex()))];
    if (source.extension == target.extension) {
        notifier_.Show(kSameType, wedm::kMbIconInformation);
        return 0;
    }
    std::u16string targetFolder = targetFolderEdit_->text().toStdU16String();
    if (targetFolder.empty()) {
        if (BrowseForFolder(targetFolder, u"选择批转换保存目标文件夹", this) == 0 ||
            targetFolder.empty()) {
            return 0;
        }
        targetFolderEdit_->setText(Q(targetFolder));
    }
    if (!FolderExists(targetFolder)) {
        notifier_.Show(kNoFolder, wedm::kMbIconInformation);
        return 0;
    }
    const std::u16string sourceFolder = sourceFolderEdit_->text().toStdU16String();
    if (SameFolder(sourceFolder, targetFolder)) {
        // Clearing the edit makes the next attempt ask for a folder through BrowseForFolder.
        targetFolderEdit_->clear();
        notifier_.Show(kSameFolder, wedm::kMbIconInformation);
        return 0;
    }
    sourceFolder_ = sourceFolder;
    targetFolder_ = targetFolder;
    targetExtension_ = target.extension;
    return 1;
}

void CDlgBat::OnOK() {
    std::vector<std::u16string> names;
    // Files are converted in the order the convert list shows them.
    for (int i = 0; i < convertList_->count(); ++i) {
        names.push_back(convertList_->item(i)->text().toStdU16String());
    }
    Convert(names);
}

void CDlgBat::OnConvertAll() {
    std::vector<std::u16string> names;
    for (int i = 0; i < sourceList_->count(); ++i) {
        names.push_back(sourceList_->item(i)->text().toStdU16String());
    }
    Convert(names);
}

void CDlgBat::SetRunning(bool running) {
    for (QWidget* control : controls_) {
        control->setEnabled(!running);
    }
    stop_->setEnabled(running);
}

void CDlgBat::Convert(const std::vector<std::u16string>& names) {
    // A refusal returns before the bar, the flag or the controls are touched.
    if (CheckSettings() == 0) {
        return;
    }
    // The bar counts files, so with 5 names a progress call with 3 shows 60%.
    progress_->setRange(0, static_cast<int>(names.size()));
    progress_->setValue(0);
    // Resets any stop requested during an earlier run.
    stopRequested_ = false;
    SetRunning(true);
    BatchCallbacks callbacks;
    // When the box is ticked this callback stays unset. Otherwise each existing target asks a
    // Yes/No question, and only Yes allows the overwrite.
    if (!overwrite_->isChecked()) {
        callbacks.overwrite = [this](const std::u16string& path) {
            const std::u16string question = u"目标文件" + path + u"已存在，要覆盖它吗？";
            return notifier_.Show(question, wedm::kMbYesNo | wedm::kMbIconInformation) ==
                   wedm::kIdYes;
        };
    }
    callbacks.progress = [this](std::size_t handled) {
        progress_->setValue(static_cast<int>(handled));
        // The stop button and the bar's repaint between files.
        QApplication::processEvents();
    };
    // Processing events here lets a click on stop_ set stopRequested_ before the flag is read.
    callbacks.stop = [this] {
        QApplication::processEvents();
        return stopRequested_;
    };
    const BatchReport report =
        ConvertDrawingFiles(names, sourceFolder_, targetFolder_, targetExtension_, callbacks);
    SetRunning(false);
    // The run counts as clean only with no failures, no stop and no damaged files; anything else
    // gets the exclamation icon.
    const bool clean = report.failed == 0 && !report.stopped && report.damaged.empty();
    notifier_.Show(BatchEndMessage(report),
                   clean ? wedm::kMbIconInformation : wedm::kMbIconExclamation);
    // The dialog closes after every run that passed CheckSettings, including a stopped one.
    accept();
}

}  // namespace jq
