/*
 * Builds the four-page print-settings dialog over one caller-owned jq::PRINTINFO block and writes
 * the edits back into it. Each page derives from CPrintPage, keeps the shared info_ pointer, fills
 * its controls from the block in its constructor, and calls MarkChanged when a control is edited.
 * The dialog's accept runs TakeOver only for pages whose changed flag is set, so untouched pages
 * leave their fields as they were. PrintInfoSetting shows the dialog modally and keeps a copy of
 * the block from before. When a database is given, it passes the ChangedPages mask and both copies
 * to SavePrintInfo.
 */
#include "Calvex/print_setting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>

#include "Tessik/ado_database.h"
#include "wedm/calvex.h"
#include "wedm/number_text.h"

namespace wedm {

namespace {

using namespace jq::print_flags;

// Three-decimal text from FixedText, e.g. 2.5 shows as "2.500".
QString Fixed3(double value) {
    return QString::fromStdString(FixedText(value, 3));
}

// "%lf": a text that does not start with a number leaves the value as it was.
void ReadDouble(const QLineEdit* edit, double& value) {
    const QByteArray text = edit->text().trimmed().toLatin1();
    char* end = nullptr;
    // strtod reads the leading number: "2.5mm" gives 2.5. For "abc", end stays at the start, so
    // the old value is kept.
    const double read = std::strtod(text.constData(), &end);
    if (end != text.constData()) {
        value = read;
    }
}

// A signed integer as the edit holds it; what is no number reads as 0.
int32_t ReadInt(const QLineEdit* edit) {
    const QByteArray text = edit->text().trimmed().toLatin1();
    // strtol reads the leading base-10 integer: "12.7" gives 12 and "x" gives 0.
    return static_cast<int32_t>(std::strtol(text.constData(), nullptr, 10));
}

void SetBit(int32_t& flags, int32_t mask, bool on) {
    // Example: flags 0b0101 with mask 0b0010 on gives 0b0111; off clears the mask bits.
    flags = on ? flags | mask : flags & ~mask;
}

}  // namespace

// info_ is not owned; all four pages share it, so the block must outlive the dialog.
CPrintPage::CPrintPage(jq::PRINTINFO* info, int id, QWidget* parent)
    : QWidget(parent), info_(info) {
    setObjectName(QString::number(id));
}

QCheckBox* CPrintPage::Box(int id, const char16_t* text, int x, int y) {
    auto* box = new QCheckBox(QString::fromUtf16(text), this);
    box->setObjectName(QString::number(id));
    box->move(x, y);
    return box;
}

QLineEdit* CPrintPage::Edit(int id, int x, int y, int width) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setGeometry(x, y, width, 24);
    // setText also emits textChanged, so filling an edit in a constructor reaches MarkChanged as
    // well.
    connect(edit, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    return edit;
}

void CPrintPage::Label(const char16_t* text, int x, int y) {
    auto* label = new QLabel(QString::fromUtf16(text), this);
    // Labels sit 4 px below the given y.
    label->move(x, y + 4);
}

// ---- scale ----

CDlgPrintZoom::CDlgPrintZoom(jq::PRINTINFO* info, QWidget* parent) : CPrintPage(info, kId, parent) {
    Label(u"比例 1:", 16, 16);
    scale_ = Edit(2111, 110, 16);
    Label(u"图形高度(mm)", 16, 52);
    height_ = Edit(2113, 110, 52);
    fitWidth_ = Box(2117, u"自动适应页宽", 16, 92);
    fixedHeight_ = Box(2116, u"固定图形高度", 16, 120);
    fitPage_ = Box(2243, u"自动适应页面", 16, 148);

    scale_->setText(Fixed3(info_->z));
    height_->setText(Fixed3(info_->h));
    // Only one fit mode at a time: width before height before page.
    int32_t& flags = info_->flags;
    // The caller's block is normalised at once, before the user confirms: width wins over height
    // and page, and height wins over page. Example: kFixedHeight|kFitPage loses kFitPage.
    if (flags & kFitWidth) {
        flags &= ~(kFixedHeight | kFitPage);
    } else if (flags & kFixedHeight) {
        flags &= ~kFitPage;
    }
    fitWidth_->setChecked(flags & kFitWidth);
    fixedHeight_->setChecked(flags & kFixedHeight);
    fitPage_->setChecked(flags & kFitPage);
    // The height edit is usable only with fixed height, and the scale edit only with no fit mode.
    height_->setEnabled(flags & kFixedHeight);
    scale_->setEnabled(!(flags & (kFitWidth | kFixedHeight | kFitPage)));
    for (QCheckBox* box : {fitWidth_, fixedHeight_, fitPage_}) {
        connect(box, &QCheckBox::clicked, this, [this, box] { OnModeClicked(box); });
    }
    FinishInit();
}

void CDlgPrintZoom::OnModeClicked(QCheckBox* clicked) {
    // Checking a box unchecks the other two, so at most one is on. Unchecking leaves all three
    // off, which re-enables the scale.
    if (clicked->isChecked()) {
        for (QCheckBox* box : {fitWidth_, fixedHeight_, fitPage_}) {
            if (box != clicked) {
                box->setChecked(false);
            }
        }
    }
    if (clicked == fixedHeight_) {
        height_->setEnabled(fixedHeight_->isChecked());
    }
    scale_->setEnabled(!fitWidth_->isChecked() && !fixedHeight_->isChecked() &&
                       !fitPage_->isChecked());
    MarkChanged();
}

void CDlgPrintZoom::TakeOver() {
    SetBit(info_->flags, kFitWidth, fitWidth_->isChecked());
    SetBit(info_->flags, kFixedHeight, fixedHeight_->isChecked());
    SetBit(info_->flags, kFitPage, fitPage_->isChecked());
    // The three mode bits are rewritten from the boxes, and ReadDouble keeps z or h when its edit
    // holds no number.
    ReadDouble(scale_, info_->z);
    ReadDouble(height_, info_->h);
}

// ---- content ----

CPrintContent::CPrintContent(jq::PRINTINFO* info, QWidget* parent) : CPrintPage(info, kId, parent) {
    drawing_ = Box(2080, u"打印图形", 16, 16);
    dimensions_ = Box(2082, u"打印标注", 40, 44);
    construction_ = Box(2146, u"打印辅助线", 40, 72);
    points_ = Box(2230, u"打印孤立点", 40, 100);
    codeGraphics_ = Box(2081, u"打印代码图形", 16, 128);
    code_ = Box(2083, u"打印代码", 16, 156);
    title_ = Box(2242, u"打印标题栏", 200, 16);
    documentInfo_ = Box(2244, u"打印文档信息", 200, 44);

    const int32_t flags = info_->flags;
    drawing_->setChecked(flags & kDrawing);
    codeGraphics_->setChecked(flags & kCodeGraphics);
    title_->setChecked(flags & kTitleBand);
    documentInfo_->setChecked(flags & kDocumentInfo);
    // The code-listing box works only when kLoaded is set. Otherwise it stays disabled and
    // unchecked, so TakeOver clears kCodeListing.
    if (!(flags & kLoaded)) {
        code_->setEnabled(false);
    } else {
        code_->setChecked(flags & kCodeListing);
    }
    // Dimensions, construction lines and points depend on the drawing: with it off, they start
    // disabled and unchecked.
    if (flags & kDrawing) {
        dimensions_->setChecked(flags & kDimensions);
        construction_->setChecked(flags & kConstructionLines);
        points_->setChecked(flags & kPoints);
    } else {
        for (QCheckBox* box : {dimensions_, construction_, points_}) {
            box->setEnabled(false);
        }
    }
    connect(drawing_, &QCheckBox::clicked, this, [this] { OnDrawingClicked(); });
    for (QCheckBox* box :
         {codeGraphics_, code_, dimensions_, construction_, points_, title_, documentInfo_}) {
        connect(box, &QCheckBox::clicked, this, [this] { MarkChanged(); });
    }
    FinishInit();
}

void CPrintContent::OnDrawingClicked() {
    const bool on = drawing_->isChecked();
    for (QCheckBox* box : {dimensions_, construction_, points_}) {
        // Turning the drawing off unchecks and disables the three. Turning it on only re-enables
        // them, and they stay unchecked.
        if (!on) {
            box->setChecked(false);
        }
        box->setEnabled(on);
    }
    MarkChanged();
}

void CPrintContent::TakeOver() {
    int32_t& flags = info_->flags;
    // All eight bits are rewritten from the boxes.
    SetBit(flags, kDrawing, drawing_->isChecked());
    SetBit(flags, kCodeGraphics, codeGraphics_->isChecked());
    SetBit(flags, kCodeListing, code_->isChecked());
    SetBit(flags, kDimensions, dimensions_->isChecked());
    SetBit(flags, kConstructionLines, construction_->isChecked());
    SetBit(flags, kPoints, points_->isChecked());
    SetBit(flags, kTitleBand, title_->isChecked());
    SetBit(flags, kDocumentInfo, documentInfo_->isChecked());
    // kDimensions is cleared again whenever the drawing is off.
    if (!(flags & kDrawing)) {
        flags &= ~kDimensions;
    }
}

// ---- margins ----

CDlgPrintPos::CDlgPrintPos(jq::PRINTINFO* info, QWidget* parent) : CPrintPage(info, kId, parent) {
    Label(u"左", 16, 16);
    left_ = Edit(2187, 48, 16);
    Label(u"右", 160, 16);
    right_ = Edit(2186, 192, 16);
    Label(u"上", 16, 56);
    top_ = Edit(2099, 48, 56);
    Label(u"下", 160, 56);
    bottom_ = Edit(2094, 192, 56);
    Label(u"(单位：毫米)", 16, 96);
    // Margins are whole millimetres; ReadInt writes them back, so a fractional entry is truncated.
    left_->setText(QString::number(info_->ll));
    right_->setText(QString::number(info_->rr));
    top_->setText(QString::number(info_->tt));
    bottom_->setText(QString::number(info_->bb));
    FinishInit();
}

void CDlgPrintPos::TakeOver() {
    info_->ll = ReadInt(left_);
    info_->rr = ReadInt(right_);
    info_->tt = ReadInt(top_);
    info_->bb = ReadInt(bottom_);
}

// ---- other ----

CDlgPrintOther::CDlgPrintOther(jq::PRINTINFO* info, QWidget* parent)
    : CPrintPage(info, kId, parent) {
    Label(u"字体大小", 16, 16);
    fontSize_ = Edit(2202, 110, 16);
    Label(u"图形线宽", 16, 56);
    lineWidth_ = new QComboBox(this);
    lineWidth_->setObjectName(QStringLiteral("2231"));
    lineWidth_->setGeometry(110, 56, 80, 24);
    // Nine widths, 1 to 9; index i holds width i + 1.
    for (int i = 1; i <= 9; ++i) {
        lineWidth_->addItem(QString::number(i));
    }
    black_ = Box(2262, u"启用全黑打印", 16, 96);

    fontSize_->setText(QString::number(info_->fs));
    // A stored width lw maps to index lw - 1.
    lineWidth_->setCurrentIndex(info_->lw - 1);
    black_->setChecked(info_->flags & kAllBlack);
    connect(lineWidth_, &QComboBox::currentIndexChanged, this, [this] { MarkChanged(); });
    connect(black_, &QCheckBox::clicked, this, [this] { MarkChanged(); });
    FinishInit();
}

void CDlgPrintOther::TakeOver() {
    info_->fs = ReadInt(fontSize_);
    // A font size below 5, including text that reads as 0, becomes 12.
    if (info_->fs < 5) {
        info_->fs = 12;
    }
    info_->lw = lineWidth_->currentIndex() + 1;
    SetBit(info_->flags, kAllBlack, black_->isChecked());
}

// ---- the tab dialog ----

CDlgPrintSetting::CDlgPrintSetting(jq::PRINTINFO* info, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CDlgPrintSetting"));
    setWindowTitle(QStringLiteral("打印页面设置"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QString::number(kIdTabs));
    // All four pages edit the same block, in tab order.
    zoom_ = new CDlgPrintZoom(info, tabs_);
    content_ = new CPrintContent(info, tabs_);
    position_ = new CDlgPrintPos(info, tabs_);
    other_ = new CDlgPrintOther(info, tabs_);
    tabs_->addTab(zoom_, QStringLiteral("比例尺  "));
    tabs_->addTab(content_, QStringLiteral("内容   "));
    tabs_->addTab(position_, QStringLiteral("页边距  "));
    tabs_->addTab(other_, QStringLiteral("其它  "));
    tabs_->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    resize(380, 300);
}

void CDlgPrintSetting::accept() {
    // Only pages marked changed write back, content before scale. A cancelled dialog writes
    // nothing here.
    if (content_->changed) {
        content_->TakeOver();
    }
    if (zoom_->changed) {
        zoom_->TakeOver();
    }
    if (position_->changed) {
        position_->TakeOver();
    }
    if (other_->changed) {
        other_->TakeOver();
    }
    QDialog::accept();
}

// One jq::print_pages bit per page whose changed flag is set.
int CDlgPrintSetting::ChangedPages() const {
    return (zoom_->changed ? jq::print_pages::kScale : 0) |
           (content_->changed ? jq::print_pages::kContent : 0) |
           (position_->changed ? jq::print_pages::kMargins : 0) |
           (other_->changed ? jq::print_pages::kOther : 0);
}

}  // namespace wedm

extern "C" int32_t PrintInfoSetting(CAdoDatabase* db, jq::PRINTINFO* info) {
    // With no block or no application, no dialog is shown and 0 is returned.
    if (info == nullptr || QApplication::instance() == nullptr) {
        return 0;
    }
    // This copy from before the dialog goes to SavePrintInfo alongside the edited block.
    const jq::PRINTINFO before = *info;
    wedm::CDlgPrintSetting dialog(info, QApplication::activeWindow());
    dialog.exec();
    // kCodeListing stays off for a block that is not loaded, whatever the dialog did.
    if (!(info->flags & jq::print_flags::kLoaded)) {
        info->flags &= ~jq::print_flags::kCodeListing;
    }
    const int changed = dialog.ChangedPages();
    // Saving needs a database and at least one changed page.
    if (db != nullptr && changed != 0) {
        // Pages of a block that did not come from the database are never written back.
        const int loaded = (info->flags & jq::print_flags::kLoaded) ? jq::settings_tables::kAll : 0;
        jq::SavePrintInfo(*db, *info, before, changed, loaded);
    }
    // The caller gets the ChangedPages mask.
    return changed;
}
