/*
 * Builds the system settings dialog with three tabs, the general page, the code page and the
 * quick-menu page, each editing the shared CSysSettings. Each page sets its modified flag only
 * after construction, guarded by initialised, and its Save writes to the database only when that
 * flag is set. The general page stores the pick box and curve fit into the settings as they change
 * and the rest on Save; the quick-menu page keeps its letters in two lists until Save joins them
 * into a string. OK saves the pages in order and keeps the dialog open on the first failure.
 */
#include "JQ/code/ui/system_setting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "JQ/code/ui/code_setting.h"
#include "JQ/code/ui/dialog_data.h"
#include "JQ/code/ui/pikmor_library.h"
#include "JQ/settings/quick_menu.h"
#include "JQ/settings/sys_settings.h"
#include "platform/qt/qt_text.h"
#include "wedm/notifier.h"

namespace jq {
namespace {

using wedm::Q;

// The object name is the dialog id, as in the other dialogs.
template <typename T>
T* Named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// Letter A stands for a separator in the menu string and may appear any number of times; B to J
// are commands.
constexpr char16_t kSeparatorLetter = u'A';
constexpr char16_t kSeparatorText[] = u"------";
constexpr int kClickSlipMax = 30;
constexpr int kClickSlipDefault = 20;
constexpr int kPickBoxDefault = 6;

// The list shows the separator letter as a dash line, every other letter as its command.
QString QuickMenuText(char16_t letter) {
    if (letter == kSeparatorLetter) {
        return Q(kSeparatorText);
    }
    // Looks up the single letter; a letter with no item shows as empty text.
    const std::vector<QuickMenuItem> items = QuickMenuItems(std::u16string_view(&letter, 1));
    return items.empty() ? QString() : Q(items.front().text);
}

QListWidgetItem* MenuItem(char16_t letter) {
    auto* item = new QListWidgetItem(QuickMenuText(letter));
    // The letter is kept in UserRole, so the lists can be read back into the menu string whatever
    // text is shown.
    item->setData(Qt::UserRole, static_cast<int>(letter));
    return item;
}

char16_t LetterOf(const QListWidgetItem* item) {
    return static_cast<char16_t>(item->data(Qt::UserRole).toInt());
}

}  // namespace

// ---- general page ----

CStdSetting::CStdSetting(CSysSettings& settings, CAdoDatabase& db, wedm::Notifier& notifier,
                         ThumbDDXFunction thumbDDX, QWidget* parent)
    : QWidget(parent), settings_(settings), db_(db), notifier_(notifier) {
    setObjectName(QString::number(kIdd));
    auto* grid = new QGridLayout(this);
    auto* group = new QLabel(Q(u"捕捉靶框"), this);
    pickBox_ = Named(new QSlider(Qt::Horizontal, this), kIdcPickBox);
    sample_ = Named(new QLabel(this), kIdcPickBoxSample);
    sample_->setMinimumSize(40, 40);
    sample_->setFrameShape(QFrame::Box);
    grid->addWidget(group, 0, 0);
    grid->addWidget(pickBox_, 0, 1);
    grid->addWidget(sample_, 0, 2);

    clickSlip_ = Named(new QLineEdit(this), kIdcClickSlip);
    grid->addWidget(new QLabel(Q(u"单击防滑参数"), this), 1, 0);
    grid->addWidget(clickSlip_, 1, 1);
    style_ = Named(new QComboBox(this), kIdcStyle);
    for (const char16_t* item : {u"蓝色", u"深色", u"银色", u"浅色"}) {
        style_->addItem(Q(item));
    }
    grid->addWidget(new QLabel(Q(u"界面风格"), this), 2, 0);
    grid->addWidget(style_, 2, 1);
    curveFit_ = Named(new QLineEdit(this), kIdcCurveFit);
    grid->addWidget(new QLabel(Q(u"曲线拟合精度"), this), 3, 0);
    grid->addWidget(curveFit_, 3, 1);
    cadBreak_ = Named(new QCheckBox(Q(u"启用CAD打断风格"), this), kIdcCadBreak);
    firstSubItem_ =
        Named(new QCheckBox(Q(u"选择右手层叠菜单时自动选中首个子菜单"), this), kIdcFirstSubItem);
    grid->addWidget(cadBreak_, 4, 0, 1, 3);
    grid->addWidget(firstSubItem_, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);

    // Initialisation.
    pickBox_->setRange(2, 18);
    // Signals are connected only further down and initialised is still 0, so these writes mark
    // nothing modified.
    pickBox_->setValue(settings_.tg);
    // A stored style outside 0 to 3 shows the first style.
    style_->setCurrentIndex(settings_.hd >= 0 && settings_.hd < 4 ? settings_.hd : 0);
    // curveFit holds the last accepted value, which is put back when an entry is refused.
    curveFit = settings_.cp;
    SetQuietly(curveFit_, DoubleText(curveFit));
    cadBreak_->setChecked(settings_.cd != 0);
    firstSubItem_->setChecked(settings_.rm1 != 0);
    SetQuietly(clickSlip_, QString::number(settings_.ms));

    // The preview box draws the pick box at its size.
    if (thumbDDX != nullptr) {
        // Without the export or a box, the sample label stays a plain frame.
        box_ = thumbDDX(this, kIdcPickBoxSample);
        if (box_ != nullptr) {
            boxWidget_ = box_->widget;
            box_->mode = wedm::kBoxPickSample;
            ShowSample();
        }
    }

    connect(pickBox_, &QSlider::sliderReleased, this,
            [this] { OnPickBoxChosen(pickBox_->value()); });
    // Keys, the wheel and a click beside the handle move it with no drag to release.
    connect(pickBox_, &QSlider::actionTriggered, this, [this] {
        // While dragging, sliderReleased reports the end; otherwise the action's new position is
        // used, because value has not yet been updated when actionTriggered is emitted.
        if (!pickBox_->isSliderDown()) {
            OnPickBoxChosen(pickBox_->sliderPosition());
        }
    });
    connect(clickSlip_, &QLineEdit::textChanged, this, &CStdSetting::OnClickSlipChanged);
    connect(curveFit_, &QLineEdit::textChanged, this, &CStdSetting::OnCurveFitChanged);
    connect(style_, &QComboBox::currentIndexChanged, this, &CStdSetting::OnChoice);
    connect(cadBreak_, &QCheckBox::clicked, this, &CStdSetting::OnChoice);
    connect(firstSubItem_, &QCheckBox::clicked, this, &CStdSetting::OnChoice);
    // Set last, so the signals raised during construction mark nothing modified.
    initialised = 1;
}

// filling_ makes the text handlers ignore this write.
void CStdSetting::SetQuietly(QLineEdit* edit, const QString& text) {
    filling_ = true;
    edit->setText(text);
    filling_ = false;
}

void CStdSetting::ShowSample() {
    if (SampleBox() == nullptr) {
        return;
    }
    // Takes the low byte of the size; the box then repaints with it.
    box_->sampleSize = static_cast<std::uint8_t>(settings_.tg & 0xFF);
    box_->widget->update();
}

void CStdSetting::OnChoice() {
    if (initialised) {
        modified = 1;
    }
}

void CStdSetting::OnPickBoxChosen(int size) {
    if (!initialised) {
        return;
    }
    // Stored at once rather than in Save, so the sample and the settings follow the slider.
    settings_.tg = size;
    ShowSample();
    modified = 1;
}

void CStdSetting::OnClickSlipChanged() {
    if (!initialised || filling_) {
        return;
    }
    // Text that is not an integer reads as 0 and is accepted; above kClickSlipMax, for example 45,
    // a notice is shown and the box quietly returns to 20 without marking the page modified.
    if (clickSlip_->text().trimmed().toInt() <= kClickSlipMax) {
        modified = 1;
        return;
    }
    notifier_.Show(u"单击防滑参数建议取值0--30之间。", wedm::kMbIconInformation);
    SetQuietly(clickSlip_, QString::number(kClickSlipDefault));
}

void CStdSetting::OnCurveFitChanged() {
    if (!initialised || filling_) {
        return;
    }
    double value = 0.0;
    // A text that is no number yet (while typing) waits for more.
    if (!ReadDouble(curveFit_->text(), value)) {
        return;
    }
    // An out-of-range entry, for example one above kCurveFitPrecisionMax, brings a notice and puts
    // the last accepted value back.
    if (value < kCurveFitPrecisionMin || value > kCurveFitPrecisionMax) {
        notifier_.Show(u"曲线拟合精度建议取0.001至0.05之间的值", wedm::kMbIconInformation);
        SetQuietly(curveFit_, DoubleText(curveFit));
        return;
    }
    curveFit = value;
    settings_.cp = value;
    modified = 1;
}

// An unchanged page reports success without writing. Style, check boxes and click slip are taken
// from the controls here, while pick box and curve fit were stored as they changed; SaveGeneral
// must return 1 for success.
bool CStdSetting::Save() {
    if (!modified) {
        return true;
    }
    settings_.hd = style_->currentIndex() < 0 ? 0 : style_->currentIndex();
    settings_.cd = cadBreak_->isChecked() ? 1 : 0;
    settings_.rm1 = firstSubItem_->isChecked() ? 1 : 0;
    settings_.ms = clickSlip_->text().trimmed().toInt();
    return settings_.SaveGeneral(db_) == 1;
}

// Writes the defaults into the settings and into the controls at once, and marks the page modified
// so that OK saves them.
void CStdSetting::Defaults() {
    pickBox_->setValue(kPickBoxDefault);
    settings_.tg = kPickBoxDefault;
    ShowSample();
    settings_.ms = kClickSlipDefault;
    settings_.cp = 0.02;
    settings_.au = 0;
    settings_.cd = 1;
    settings_.hd = 0;
    settings_.rm1 = 0;
    style_->setCurrentIndex(0);
    curveFit = 0.02;
    SetQuietly(curveFit_, DoubleText(curveFit));
    cadBreak_->setChecked(true);
    firstSubItem_->setChecked(false);
    SetQuietly(clickSlip_, QString::number(kClickSlipDefault));
    modified = 1;
}

// ---- quick-menu page ----

CRMenuSetting::CRMenuSetting(CSysSettings& settings, CAdoDatabase& db, QWidget* parent)
    : QWidget(parent), settings_(settings), db_(db) {
    setObjectName(QString::number(kIdd));
    auto* grid = new QGridLayout(this);
    enabled_ = Named(new QCheckBox(Q(u"启用右键快捷菜单"), this), kIdcEnabled);
    available_ = Named(new QListWidget(this), kIdcAvailable);
    chosen_ = Named(new QListWidget(this), kIdcChosen);
    for (QListWidget* list : {available_, chosen_}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumWidth(82);
    }
    auto* buttons = new QVBoxLayout;
    auto* add = Named(new QPushButton(QStringLiteral(">>"), this), kIdcAdd);
    auto* remove = Named(new QPushButton(QStringLiteral("<<"), this), kIdcRemove);
    auto* up = Named(new QPushButton(Q(u"上移"), this), kIdcUp);
    auto* down = Named(new QPushButton(Q(u"下移"), this), kIdcDown);
    buttons->addStretch();
    for (QPushButton* b : {add, remove, up, down}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    grid->addWidget(enabled_, 0, 0, 1, 3);
    grid->addWidget(available_, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(chosen_, 1, 2);

    enabled_->setChecked(settings_.rm != 0);
    // working starts as the stored menu string, and the lists are filled from it.
    working = settings_.mnu;
    FillLists();
    connect(add, &QPushButton::clicked, this, &CRMenuSetting::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CRMenuSetting::OnRemove);
    connect(up, &QPushButton::clicked, this, &CRMenuSetting::OnUp);
    connect(down, &QPushButton::clicked, this, &CRMenuSetting::OnDown);
    connect(enabled_, &QCheckBox::clicked, this, [this] { modified = 1; });
    initialised = 1;
}

// Available gets the separator first, at row 0, then each of B to J not in working; chosen gets
// working's letters in order. For example, "BAC" gives chosen B, separator, C and available
// separator, D to J.
void CRMenuSetting::FillLists() {
    available_->addItem(MenuItem(kSeparatorLetter));
    for (char16_t letter = u'B'; letter <= u'J'; ++letter) {
        if (working.find(letter) == std::u16string::npos) {
            available_->addItem(MenuItem(letter));
        }
    }
    // Letters this program never writes are left out of the page.
    for (char16_t letter : working) {
        if (letter >= u'A' && letter <= u'J') {
            chosen_->addItem(MenuItem(letter));
        }
    }
}

void CRMenuSetting::OnAdd() {
    const QList<QListWidgetItem*> selected = available_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // Only the first selected row moves, even when several are selected.
    int row = available_->count();
    for (int i = 0; i < available_->count(); ++i) {
        if (available_->item(i)->isSelected()) {
            row = i;
            break;
        }
    }
    const char16_t letter = LetterOf(available_->item(row));
    // The separator stays available, so it can be added any number of times.
    if (!(row == 0 && letter == kSeparatorLetter)) {
        delete available_->takeItem(row);
    }
    chosen_->addItem(MenuItem(letter));
    modified = 1;
}

// Removes selected rows from the top: separators are dropped and the scan goes on, while the first
// selected command letter goes back to the end of available and ends the scan. For example, with
// separator, D and E selected, only the separator and D are removed.
void CRMenuSetting::OnRemove() {
    int row = 0;
    while (row < chosen_->count()) {
        if (!chosen_->item(row)->isSelected()) {
            ++row;
            continue;
        }
        const char16_t letter = LetterOf(chosen_->item(row));
        delete chosen_->takeItem(row);
        if (letter != kSeparatorLetter) {
            available_->addItem(MenuItem(letter));
            break;
        }
    }
    modified = 1;
}

// First and last selected rows of chosen, with any gaps between them included; returns false with
// both at -1 when nothing is selected.
bool CRMenuSetting::SelectedBlock(int& first, int& last) const {
    first = -1;
    last = -1;
    for (int i = 0; i < chosen_->count(); ++i) {
        if (chosen_->item(i)->isSelected()) {
            if (first < 0) {
                first = i;
            }
            last = i;
        }
    }
    return first >= 0;
}

void CRMenuSetting::OnUp() {
    int first = 0;
    int last = 0;
    // Moves the row above the block to just after it: once that row is taken out, the block's rows
    // shift up by one, so inserting at last lands it below. For example, X,A,B with A and B
    // selected becomes A,B,X.
    if (SelectedBlock(first, last) && first > 0) {
        QListWidgetItem* above = chosen_->takeItem(first - 1);
        chosen_->insertItem(last, above);
    }
    modified = 1;
}

void CRMenuSetting::OnDown() {
    int first = 0;
    int last = 0;
    // Mirrors OnUp: the row below goes in front of the block, so A,B,Y with A and B selected
    // becomes Y,A,B.
    if (SelectedBlock(first, last) && last + 1 < chosen_->count()) {
        QListWidgetItem* below = chosen_->takeItem(last + 1);
        chosen_->insertItem(first, below);
    }
    modified = 1;
}

// Chosen's letters in list order become the menu string; SaveQuickMenu must return 1 for success.
bool CRMenuSetting::Save() {
    if (!modified) {
        return true;
    }
    working.clear();
    for (int i = 0; i < chosen_->count(); ++i) {
        working.push_back(LetterOf(chosen_->item(i)));
    }
    settings_.mnu = working;
    settings_.rm = enabled_->isChecked() ? 1 : 0;
    return settings_.SaveQuickMenu(db_) == 1;
}

// Both lists are rebuilt from kDefaultMenu.
void CRMenuSetting::Defaults() {
    available_->clear();
    chosen_->clear();
    working = kDefaultMenu;
    FillLists();
    enabled_->setChecked(true);
    modified = 1;
}

// ---- the dialog ----

CSetting::CSetting(CSysSettings& settings, CAdoDatabase& db, wedm::Notifier& notifier,
                   QWidget* parent, ThumbDDXFunction thumbDDX)
    : QDialog(parent), notifier_(notifier) {
    setObjectName(QString::number(kIdd));
    setWindowTitle(Q(u"系统设置"));
    auto* layout = new QVBoxLayout(this);
    tab_ = Named(new QTabWidget(this), kIdcTab);
    layout->addWidget(tab_);

    // Made without a parent; addTab reparents each page to the tab widget, which then owns it.
    general_ = new CStdSetting(settings, db, notifier, thumbDDX);
    code_ = new CCodeSetting(settings, db, notifier);
    menu_ = new CRMenuSetting(settings, db);
    tab_->addTab(general_, Q(u"常规      "));
    tab_->addTab(code_, Q(u"代码生成  "));
    tab_->addTab(menu_, Q(u"快捷菜单   "));
    tab_->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(this);
    auto* defaults =
        Named(buttons->addButton(Q(u"缺省值"), QDialogButtonBox::ResetRole), kIdcDefaults);
    auto* ok = Named(buttons->addButton(Q(u"确定"), QDialogButtonBox::AcceptRole), kIdOk);
    Named(buttons->addButton(Q(u"取消"), QDialogButtonBox::RejectRole), kIdCancel);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetting::reject);
    connect(defaults, &QPushButton::clicked, this, &CSetting::OnDefaults);
}

// Saves general, code and menu in that order; the first page that fails shows its tab and keeps
// the dialog open, while pages saved before it stay saved.
void CSetting::accept() {
    if (!general_->Save()) {
        notifier_.Show(kSettingsNotSaved, wedm::kMbIconExclamation);
        tab_->setCurrentWidget(general_);
        return;
    }
    if (!code_->SaveSettings()) {  // the page told the operator why
        tab_->setCurrentWidget(code_);
        return;
    }
    if (!menu_->Save()) {
        notifier_.Show(kSettingsNotSaved, wedm::kMbIconExclamation);
        tab_->setCurrentWidget(menu_);
        return;
    }
    QDialog::accept();
}

// Only the pages change here; nothing is saved until OK.
void CSetting::OnDefaults() {
    general_->Defaults();
    code_->SetDefaults();
    menu_->Defaults();
}

int RunSystemSettingsDialog(CSysSettings& settings, CAdoDatabase& db, wedm::Notifier& notifier,
                            QWidget* parent) {
    // A missing export gives a null ThumbDDX, and the pick-box sample then has no preview.
    CSetting dialog(settings, db, notifier, parent, PikmorExport<ThumbDDXFunction>("ThumbDDX"));
    return dialog.exec();
}

}  // namespace jq
