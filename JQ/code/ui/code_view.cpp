/*
 * Shows the job's code list as the lines of a code file: a header line, one line per record, then
 * an end line, each in a fixed-pitch font. The dialog size comes from the profile's CodeView
 * section. The destructor writes it back only after the operator has resized the dialog. The
 * pause-numbering box flips the setting's p value, writes it to table st2 and refills only the
 * record lines. Ready is set at the end of construction, so signals and resize events raised while
 * the dialog is being built have no effect.
 */
#include "JQ/code/ui/code_view.h"

#include <QCheckBox>
#include <QFont>
#include <QListWidget>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>
#include <string>

#include "JQ/code/bcode.h"
#include "JQ/settings/sys_settings.h"
#include "Tessik/ado_database.h"
#include "platform/qt/qt_text.h"
#include "wedm/calvex.h"
#include "wedm/profile_host.h"

namespace jq {
namespace {

// The profile section that holds the dialog's stored width and height.
constexpr char16_t kSection[] = u"CodeView";

using wedm::Q;

}  // namespace

CCodeView::CCodeView(CBCodeList& code, CSysSettings& settings, CAdoDatabase& db,
                     CProfileHost& profile, QWidget* parent)
    : QDialog(parent), CodeList(&code), settings_(settings), db_(db), profile_(profile) {
    setObjectName(QString::number(kIdd));
    setWindowTitle(Q(u"代码查看"));
    List = new QListWidget(this);
    List->setObjectName(QString::number(kIdcList));
    pauseNumbering_ = new QCheckBox(Q(u"不显示暂停码序号(暂停码不计算入代码总条数)"), this);
    pauseNumbering_->setObjectName(QString::number(kIdcPauseNumbering));
    connect(pauseNumbering_, &QCheckBox::clicked, this, &CCodeView::OnPauseNumbering);

    // A fixed-pitch font keeps the columns of the code lines aligned.
    QFont font(QStringLiteral("FixedSys"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    List->setFont(font);
    Width = profile_.GetProfileInt(kSection, u"Width", kDefaultWidth);
    Height = profile_.GetProfileInt(kSection, u"Height", kDefaultHeight);
    resize(Width, Height);
    LayOut();
    pauseNumbering_->setChecked(settings_.p != 0);
    // The list is filled before the needed width is measured, because sizeHintForColumn depends on
    // the lines that are already present.
    FillList(0);
    // Wide enough for the longest line, arcs' radii included.
    const int needed = List->sizeHintForColumn(0) + 2 * List->frameWidth() +
                       List->verticalScrollBar()->sizeHint().width() + 21 + 4;
    // Only widens the dialog; a stored width that is already large enough is kept. The 21 matches
    // the horizontal margin LayOut leaves around the list.
    if (Width < needed) {
        Width = needed;
        resize(Width, Height);
        LayOut();
    }
    // Placed after any widening, so the centring uses the final width.
    PlaceOverOwner();
    Ready = 1;
}

CCodeView::~CCodeView() {
    // Only a resize by the operator is stored; a dialog that was just opened and closed leaves the
    // profile unchanged.
    if (Resized) {
        profile_.WriteProfileInt(kSection, u"Width", Width);
        profile_.WriteProfileInt(kSection, u"Height", Height);
    }
}

void CCodeView::PlaceOverOwner() {
    // Centred over the window that opens it, and kept on that window's screen.
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner == nullptr) {
        return;
    }
    QRect box(0, 0, Width, Height);
    box.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // Clamps the box to the screen's free area. For example, an owner centred at x=100 with
        // Width 620 gives left -210, which is pulled back to area.left().
        box.moveLeft(std::max(area.left(), std::min(box.left(), area.right() - Width)));
        box.moveTop(std::max(area.top(), std::min(box.top(), area.bottom() - Height)));
    }
    Left = box.left();
    Top = box.top();
    move(Left, Top);
}

void CCodeView::LayOut() {
    const int w = width();
    const int h = height();
    // 10 pixel margins around the list; the bottom 31 pixels hold the check box. For example, a
    // 620 by 540 dialog gives a list of 599 by 499 and the box at y=514.
    List->setGeometry(10, 10, w - 21, h - 41);
    pauseNumbering_->setGeometry(10, h - 26, w - 21, 20);
}

void CCodeView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The size given at opening comes back as a pending event when the dialog is shown.
    if (Ready && event->size() != QSize(Width, Height)) {
        Resized = 1;
        Width = event->size().width();
        Height = event->size().height();
    }
    LayOut();
}

void CCodeView::FillList(int refill) {
    CBCodeList& code = *CodeList;
    double x = code.StartPt.x;
    double y = code.StartPt.y;
    const int32_t kind = code.CodeType;
    if (!refill) {
        // The header is built only on the first fill; a refill keeps row 0 as it is.
        std::u16string head = GetHeadString(kind, x, y, nullptr);
        // "Start Point  =" becomes the Chinese caption with its one "=".
        const std::u16string tag = u"Start Point";
        const size_t at = head.find(tag);
        // Replaces "Start Point", the spaces after it and one '=' with the Chinese caption. The
        // rest of the header, the coordinates, is kept. A header without the tag stays unchanged.
        if (at != std::u16string::npos) {
            size_t end = at + tag.size();
            while (end < head.size() && head[end] == u' ') {
                ++end;
            }
            if (end < head.size() && head[end] == u'=') {
                ++end;
            }
            head.replace(at, end - at, u"加工起始点 <X,Y> =");
        }
        List->insertItem(0, QString::fromStdU16String(head));
    }
    // The listing is always annotated and in millimetres; zeros are kept only when the settings
    // ask for it.
    uint32_t flags = wedm::code_flags::kAnnotate | wedm::code_flags::kMillimetres;
    if (settings_.zeroField) {
        flags |= wedm::code_flags::kKeepZeros;
    }
    int counter = 1;
    int line = 1;
    std::u16string prefix;
    for (const CBCode& record : code.records) {
        if (refill) {
            // A refill removes and replaces the item at each record's row. Row 0 and the end line
            // are left alone, so this assumes the number of records has not changed since the
            // first fill.
            delete List->takeItem(line);
        }
        code.FormatCodeLineNumber(prefix, 1, record, counter);
        // x and y start at the start point and are passed by address to each record's formatting
        // call in turn; only the low six bits of the code type are passed.
        const char16_t* text = GetMainString(&record, kind & 63, flags, &x, &y, prefix.c_str());
        List->insertItem(line, QString::fromUtf16(text));
        ++line;
    }
    if (!refill) {
        List->addItem(QString::fromUtf16(GetEndString(kind, nullptr)));
    }
}

void CCodeView::OnPauseNumbering() {
    if (!Ready) {
        return;
    }
    // Flips p between 0 and 1 in memory before the table write is tried.
    settings_.p = 1 - settings_.p;
    if (db_.OpenSet(u"st2")) {
        db_.PutCollect(u"p", static_cast<uint8_t>(settings_.p));
        db_.Update();
        db_.CloseSet();
        // The list is refilled only when st2 could be opened, so the lines show the numbering that
        // was written.
        FillList(1);
    }
}

void ShowCodeView(CBCodeList& code, CSysSettings& settings, CAdoDatabase& db, CProfileHost& profile,
                  QWidget* parent) {
    // With no records there is nothing to list and no dialog opens.
    if (code.records.empty()) {
        return;
    }
    CCodeView dialog(code, settings, db, profile, parent);
    // Runs modally; when the dialog goes out of scope, its destructor stores the size if the
    // operator changed it.
    dialog.exec();
}

}  // namespace jq
