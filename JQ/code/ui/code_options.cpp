/*
 * Builds the code-options dialog from two pages. The general page reads its settings from the
 * profile section, writes them back and hands them to the code list on OK. The per-layer page
 * edits each listed layer's correction and sets the global PerLayerCompensation switch. The
 * general page ignores signals until ready is set at the end of its initialisation and skips
 * OnEdit while Refresh fills the edits. It writes the profile only after a user action has set
 * changed. CDlgCodeInit holds both pages as tabs and applies the general page in accept.
 */
#include "JQ/code/ui/code_options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

#include "JQ/code/bcode.h"
#include "JQ/code/track.h"
#include "JQ/code/ui/dialog_data.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "platform/qt/profile_store.h"
#include "platform/qt/qt_text.h"
#include "wedm/profile_host.h"
#include "wedm/profile_values.h"

namespace jq {
namespace {

constexpr char16_t kSection[] = u"Code";

using wedm::Q;

// Using the numeric id as the object name lets a widget be found by its dialog id.
template <typename T>
T* Named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// A double stored as an 8-byte binary entry; value untouched when none is stored.
void ReadBinaryDouble(wedm::ProfileAsRead& profile, const char16_t* entry, double& value) {
    profile.ReadDouble(kSection, entry, value);
}

void WriteBinaryDouble(CProfileHost& profile, const char16_t* entry, double value) {
    wedm::WriteProfileDouble(profile, kSection, entry, value);
}

// A code-type radio button: its dialog id, its label and the code type it selects.
struct TypeButton {
    int id;
    const char16_t* text;
    int type;
};
// Indexed like types_. Type 6 has no button.
constexpr TypeButton kTypeButtons[] = {{CDlgCut::kIdc3B, u"3B", 3},
                                       {CDlgCut::kIdcL4B, u"L4B", 4},
                                       {CDlgCut::kIdcD4B, u"D4B", 5},
                                       {CDlgCut::kIdcD4BHang, u"D4B(杭)", 7}};

}  // namespace

// ---- general page ----

CDlgCut::CDlgCut(CProfileHost& profile, QWidget* parent) : QWidget(parent), profile_(&profile) {
    setObjectName(QString::number(kIdd));
    auto* layout = new QVBoxLayout(this);

    auto* typeRow = new QHBoxLayout;
    auto* typeGroup = new QButtonGroup(this);
    // The group reports dialog ids, which OnType compares with kIdc3B.
    for (int i = 0; i < 4; ++i) {
        types_[i] = Named(new QRadioButton(Q(kTypeButtons[i].text), this), kTypeButtons[i].id);
        typeGroup->addButton(types_[i], kTypeButtons[i].id);
        typeRow->addWidget(types_[i]);
    }
    layout->addLayout(typeRow);

    auto* grid = new QGridLayout;
    // The caption is the edit's buddy, so its mnemonic focuses the edit. Caption and edit take two
    // adjacent columns.
    auto addEdit = [&](int row, int column, const char16_t* label, int id) {
        auto* edit = Named(new QLineEdit(this), id);
        auto* caption = new QLabel(Q(label), this);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, column);
        grid->addWidget(edit, row, column + 1);
        return edit;
    };
    offset_ = addEdit(0, 0, u"间隙补偿(&O)", kIdcOffset);
    round_ = addEdit(0, 2, u"尖点圆弧(&R)", kIdcRound);
    over_ = addEdit(1, 0, u"闭合点过切", kIdcOver);
    pause_ = addEdit(1, 2, u"闭合前暂停", kIdcPause);
    layout->addLayout(grid);

    clearOld_ =
        Named(new QCheckBox(Q(u"取消已生成的旧加工代码（关闭跳步功能）"), this), kIdcClearOldCode);
    continue_ =
        Named(new QCheckBox(Q(u"以相同条件连续生成加工代码（按ESC键或鼠标右键结束）"), this),
              kIdcContinueBuild);
    complex_ =
        Named(new QCheckBox(Q(u"生成凹凸配合模（忽略尖点圆弧结果一致性要求）"), this), kIdcComplex);
    layout->addWidget(clearOld_);
    layout->addWidget(continue_);
    layout->addWidget(complex_);

    sideGroup_ = Named(new QGroupBox(Q(u"起点位置（仅用于4B）"), this), kIdcSideGroup);
    auto* sideRow = new QHBoxLayout(sideGroup_);
    inside_ = Named(new QRadioButton(Q(u"起点在图形内(&I)"), sideGroup_), kIdcInside);
    outside_ = Named(new QRadioButton(Q(u"起点在图形外(&U)"), sideGroup_), kIdcOutside);
    sideRow->addWidget(inside_);
    sideRow->addWidget(outside_);
    layout->addWidget(sideGroup_);
    layout->addStretch();

    // Each edit parses into its own member through OnEdit.
    connect(offset_, &QLineEdit::textChanged, this, [this] { OnEdit(offset_, &offset); });
    connect(round_, &QLineEdit::textChanged, this, [this] { OnEdit(round_, &cornerRadius); });
    connect(over_, &QLineEdit::textChanged, this, [this] { OnEdit(over_, &overCut); });
    connect(pause_, &QLineEdit::textChanged, this, [this] { OnEdit(pause_, &pauseLength); });
    // Clearing old code and continued building exclude each other: checking one unchecks the
    // other.
    connect(clearOld_, &QCheckBox::clicked, this, [this] {
        if (!ready) {
            return;
        }
        if (clearOld_->isChecked()) {
            continue_->setChecked(false);
        }
        changed = 1;
    });
    connect(continue_, &QCheckBox::clicked, this, [this] {
        if (!ready) {
            return;
        }
        if (continue_->isChecked()) {
            clearOld_->setChecked(false);
        }
        changed = 1;
    });
    connect(typeGroup, &QButtonGroup::idClicked, this, &CDlgCut::OnType);
    // These buttons only mark the settings as changed.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(inside_), static_cast<QAbstractButton*>(outside_),
          static_cast<QAbstractButton*>(complex_)}) {
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (ready) {
                changed = 1;
            }
        });
    }
    // Runs after the connections, so the textChanged signals from filling the edits reach OnEdit
    // but are dropped, because ready is still 0.
    OnInitDialog();
}

void CDlgCut::OnInitDialog() {
    // The type defaults to 3. Types 4, 5 and 7 check their buttons, type 6 checks none, and any
    // other value checks the first button.
    codeType = profile_.GetProfileInt(kSection, u"Type", 3);
    for (int i = 0; i < 4; ++i) {
        types_[i]->setChecked(false);
    }
    switch (codeType) {
        case 4:
            types_[1]->setChecked(true);
            break;
        case 5:
            types_[2]->setChecked(true);
            break;
        case 7:
            types_[3]->setChecked(true);
            break;
        case 6:
            // ISO code has no button of its own; the stored type stays.
            break;
        default:
            types_[0]->setChecked(true);
            break;
    }
    // Any value other than 1 shows as outside.
    startSide = profile_.GetProfileInt(kSection, u"StartPoint", 1);
    (startSide == 1 ? inside_ : outside_)->setChecked(true);
    clearOldCode = profile_.GetProfileInt(kSection, u"ClearOldCode", 0);
    continueBuild = profile_.GetProfileInt(kSection, u"Continue Build", 0);
    complex = profile_.GetProfileInt(kSection, u"Complex", 0);
    clearOld_->setChecked(clearOldCode != 0);
    continue_->setChecked(continueBuild != 0);
    complex_->setChecked(complex != 0);
    // continue_ is disabled while the stored clear-old setting is on.
    if (clearOldCode) {
        continue_->setEnabled(false);
    }
    // The start-side choice is disabled for types 3 and 6.
    if (codeType == 3 || codeType == 6) {
        SetSideEnabled(false);
    }
    // A member keeps its value when the profile holds no entry for it.
    ReadBinaryDouble(profile_, u"Offset", offset);
    ReadBinaryDouble(profile_, u"Round", cornerRadius);
    ReadBinaryDouble(profile_, u"Over", overCut);
    ReadBinaryDouble(profile_, u"Pause", pauseLength);
    Refresh();
    ready = 1;
}

// filling_ keeps OnEdit from parsing the displayed text back into the members. This also runs when
// the general tab is shown again.
void CDlgCut::Refresh() {
    filling_ = true;
    offset_->setText(ShortDoubleText(offset));
    round_->setText(ShortDoubleText(cornerRadius));
    over_->setText(ShortDoubleText(overCut));
    pause_->setText(ShortDoubleText(pauseLength));
    filling_ = false;
}

void CDlgCut::SetSideEnabled(bool enabled) {
    sideGroup_->setEnabled(enabled);
    inside_->setEnabled(enabled);
    outside_->setEnabled(enabled);
}

void CDlgCut::OnEdit(QLineEdit* edit, double* value) {
    if (!ready || filling_) {
        return;
    }
    ScanDouble(edit->text(), *value);
    changed = 1;
}

void CDlgCut::OnType(int id) {
    if (!ready) {
        return;
    }
    // Any type other than 3B enables the start-side choice.
    SetSideEnabled(id != kIdc3B);
    changed = 1;
}

// Reads the widgets into the members and writes them to the profile only if something changed. It
// then always copies them onto the code list.
void CDlgCut::Apply(CBCodeList& code) {
    clearOldCode = clearOld_->isChecked() ? 1 : 0;
    complex = complex_->isChecked() ? 1 : 0;
    // Continued building is stored as 0 whenever old code is cleared.
    continueBuild = continue_->isChecked() && !clearOldCode ? 1 : 0;
    // With no button checked, as for type 6, codeType keeps its stored value.
    for (int i = 0; i < 4; ++i) {
        if (types_[i]->isChecked()) {
            codeType = kTypeButtons[i].type;
        }
    }
    // If neither radio button is checked, startSide stays as read.
    if (inside_->isChecked()) {
        startSide = 1;
    } else if (outside_->isChecked()) {
        startSide = 2;
    }
    if (changed) {
        // One write of the file, under its lock.
        const wedm::ProfileStore::Batch step(profile_.Profile());
        WriteBinaryDouble(profile_, u"Round", cornerRadius);
        WriteBinaryDouble(profile_, u"Offset", offset);
        WriteBinaryDouble(profile_, u"Over", overCut);
        WriteBinaryDouble(profile_, u"Pause", pauseLength);
        profile_.WriteProfileInt(kSection, u"ClearOldCode", clearOldCode);
        profile_.WriteProfileInt(kSection, u"Complex", complex);
        profile_.WriteProfileInt(kSection, u"Continue Build", continueBuild);
        profile_.WriteProfileInt(kSection, u"Type", codeType);
        profile_.WriteProfileInt(kSection, u"StartPoint", startSide);
    }
    // Old records are cleared only when there are some.
    if (clearOldCode && !code.records.empty()) {
        code.ClearCode();
    }
    code.CodeType = static_cast<std::uint8_t>(codeType);
    code.Offset = offset;
    code.CornerRadius = cornerRadius;
    code.StartSide = startSide;
    code.ContinueBuild = continueBuild;
    code.Complex = complex;
    code.PauseLength = pauseLength;
    code.OverCut = overCut;
    // A pause over 0.1 turns the pause on. A smaller one leaves PauseBeforeClose as it was.
    if (pauseLength > 0.1) {
        code.PauseBeforeClose = 1;
    }
}

// ---- per-layer page ----

CDlgOffset::CDlgOffset(CLayerList& layers, QWidget* parent) : QWidget(parent) {
    // Unlisted layers get no row. Each row keeps a raw pointer to its layer, so the layers must
    // outlive the page.
    setObjectName(QString::number(kIdd));
    auto* layout = new QVBoxLayout(this);
    perLayer_ = Named(new QCheckBox(Q(u"开启分图层补偿功能"), this), kIdcPerLayer);
    layout->addWidget(perLayer_);
    layout->addWidget(new QLabel(Q(u"各图层分层间隙补偿修正系数："), this));
    list_ = Named(new QTreeWidget(this), kIdcList);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({Q(u"图层名"), Q(u"补偿修正值")});
    list_->setColumnWidth(0, 130);
    list_->setColumnWidth(1, 100);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    label_ = Named(new QLabel(Q(u"修正值(&C)"), this), kIdcLabel);
    value_ = Named(new QLineEdit(this), kIdcValue);
    label_->setBuddy(value_);
    modify_ = Named(new QPushButton(Q(u"修改"), this), kIdcModify);
    row->addWidget(label_);
    row->addWidget(value_);
    row->addWidget(modify_);
    layout->addLayout(row);

    for (auto it = layers.begin(); it != layers.end(); ++it) {
        CLayer* layer = it->get();
        if (layer->unlisted) {
            continue;
        }
        auto* item = new QTreeWidgetItem(
            {QString::fromStdU16String(layer->name), ShortDoubleText(layer->correction)});
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(layer)));
        list_->addTopLevelItem(item);
    }
    // Starts with the switch off and the editing controls disabled, matching the unchecked box.
    OnPerLayer(false);

    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CDlgOffset::OnSelectionChanged);
    connect(modify_, &QPushButton::clicked, this, &CDlgOffset::OnModify);
    connect(perLayer_, &QCheckBox::clicked, this, &CDlgOffset::OnPerLayer);
}

void CDlgOffset::OnSelectionChanged() {
    const QList<QTreeWidgetItem*> items = list_->selectedItems();
    if (items.isEmpty()) {
        return;
    }
    // The row is kept for OnModify, and the edit shows that layer's correction.
    selectedRow = list_->indexOfTopLevelItem(items.front());
    const auto* layer = static_cast<CLayer*>(items.front()->data(0, Qt::UserRole).value<void*>());
    value_->setText(ShortDoubleText(layer->correction));
}

void CDlgOffset::OnModify() {
    if (selectedRow < 0 || selectedRow >= list_->topLevelItemCount()) {
        return;
    }
    QTreeWidgetItem* item = list_->topLevelItem(selectedRow);
    auto* layer = static_cast<CLayer*>(item->data(0, Qt::UserRole).value<void*>());
    // The correction goes into the layer at once, not on OK, and the row shows the text as typed.
    ScanDouble(value_->text(), layer->correction);
    item->setText(1, value_->text());
}

void CDlgOffset::OnPerLayer(bool on) {
    // CTrack::OffsetWithCorrection reads this switch when offsetting.
    PerLayerCompensation = on ? 1 : 0;
    for (QWidget* w : {static_cast<QWidget*>(list_), static_cast<QWidget*>(label_),
                       static_cast<QWidget*>(value_), static_cast<QWidget*>(modify_)}) {
        w->setEnabled(on);
    }
}

// ---- the dialog ----

CDlgCodeInit::CDlgCodeInit(CBCodeList& code, CLayerList& layers, CProfileHost& profile,
                           QWidget* parent)
    : QDialog(parent), code_(code) {
    setObjectName(QString::number(kIdd));
    setWindowTitle(Q(u"生成加工代码"));
    auto* layout = new QVBoxLayout(this);
    tab_ = Named(new QTabWidget(this), kIdcTab);
    layout->addWidget(tab_);
    // The pages are created without a parent, and addTab makes the tab widget their parent.
    cut_ = new CDlgCut(profile);
    tab_->addTab(cut_, Q(u"常规      "));
    // The switch does not outlive one run of the dialog.
    PerLayerCompensation = 0;
    offset_ = new CDlgOffset(layers);
    tab_->addTab(offset_, Q(u" 分层补偿    "));
    tab_->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Q(u"确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Q(u"取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCodeInit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCodeInit::reject);
    connect(tab_, &QTabWidget::currentChanged, this, &CDlgCodeInit::OnTabChanged);
}

// Returning to the general page refills its edits from the members.
void CDlgCodeInit::OnTabChanged(int index) {
    if (index == 0) {
        cut_->Refresh();
    }
}

// Only OK applies the general page to the code list.
void CDlgCodeInit::accept() {
    cut_->Apply(code_);
    QDialog::accept();
}

// Runs the dialog modally and returns true only when it is closed with OK.
bool RunCodeOptionsDialog(CLayerList& layers, CBCodeList& code, CProfileHost& profile,
                          QWidget* parent) {
    CDlgCodeInit dialog(code, layers, profile, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace jq
