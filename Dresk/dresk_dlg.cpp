/*
 * Builds and runs the taper calculator's dialog: a drawn picture on the left, three editable
 * inputs and two read-only results on the right, and buttons to compute and to leave. The
 * constructor lays every control out in dialog units through Place, loads the inputs from the
 * profile into both inputs_ and loaded_, and fills the fields. Only then does it set initialised_,
 * so the textChanged signals raised by that filling neither mark the dialog modified nor clear
 * anything. Each later edit parses its text into inputs_ and empties the results. OnOK computes
 * from inputs_ alone, and done writes back only the inputs that differ from loaded_.
 */
#include "Dresk/dresk_dlg.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <limits>

#include "Dresk/taper_drawing.h"

namespace dresk {
namespace {

// Dialog units of the 9-point face in pixels.
constexpr double kUnitX = 1.75;
constexpr double kUnitY = 1.875;

// Each value is scaled and then truncated, so the whole dialog's 322 by 220 units gives 563 by 412
// pixels (563.5 and 412.5 cut down).
QRect Place(int x, int y, int width, int height) {
    return QRect(static_cast<int>(x * kUnitX), static_cast<int>(y * kUnitY),
                 static_cast<int>(width * kUnitX), static_cast<int>(height * kUnitY));
}

// Results always show in the fixed three-decimal form, e.g. 5.2365 as "5.237".
QString Shown(double value) {
    return QString::fromStdString(FormatTaperValue(value));
}

// Inputs show in a form that reads back as the same double, so the field never shows a value other
// than the one computed with.
QString ShownInput(double value) {
    return QString::fromStdString(FormatTaperInput(value));
}

void AddLabel(QWidget* parent, const char16_t* text, int x, int y, int width) {
    auto* label = new QLabel(QString::fromUtf16(text), parent);
    // Every label is 9 units tall, placed just above its field.
    label->setGeometry(Place(x, y, width, 9));
}

}  // namespace

CDreskDlg::CDreskDlg(CProfileHost& profile, QWidget* parent) : QDialog(parent), profile_(profile) {
    setWindowTitle(QStringLiteral("锥度参数计算"));
    setWindowIcon(TaperIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    const QRect whole = Place(0, 0, 322, 220);
    setFixedSize(whole.size());

    auto* picture = new QLabel(this);
    // The pixmap is drawn at the label's exact pixel size, so it is never scaled.
    const QRect picturePlace = Place(7, 7, 198, 205);
    picture->setGeometry(picturePlace);
    picture->setPixmap(TaperDrawing(picturePlace.size()));

    AddLabel(this, u"单边斜度A=", 211, 14, 103);
    auto* angle = AddEdit(kIdAngle, 211, 26, 103, false);
    AddLabel(this, u"上下导轮中心距H=", 211, 48, 103);
    auto* height = AddEdit(kIdHeight, 211, 60, 103, false);
    AddLabel(this, u"下导轮中心到工件底面距离h=", 211, 82, 105);
    auto* height2 = AddEdit(kIdHeight2, 211, 94, 103, false);
    AddLabel(this, u"尺寸D=", 211, 116, 103);
    // Only the result fields are kept, because ClearResults and OnOK write them; the inputs are
    // reached only through their textChanged connections.
    resultD_ = AddEdit(kIdResultD, 211, 127, 103, true);
    AddLabel(this, u"尺寸M=", 211, 150, 103);
    resultM_ = AddEdit(kIdResultM, 211, 161, 103, true);

    auto* ok = new QPushButton(QStringLiteral("计算"), this);
    // The id as object name lets a control be found by findChild without a pointer kept here.
    ok->setObjectName(QString::number(kIdOk));
    ok->setGeometry(Place(211, 190, 50, 18));
    // As the default button it takes Enter from any field, so Enter computes rather than closing.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CDreskDlg::OnOK);
    auto* cancel = new QPushButton(QStringLiteral("退出"), this);
    cancel->setObjectName(QString::number(kIdCancel));
    cancel->setGeometry(Place(264, 190, 50, 18));
    // reject leads into done, so leaving by this button or by Escape still stores the edited
    // inputs.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    inputs_ = LoadTaperInputs(profile_);
    // The baseline SaveChangedTaperInputs compares against at closing; it never changes
    // afterwards.
    loaded_ = inputs_;
    angle->setText(ShownInput(inputs_.A));
    height->setText(ShownInput(inputs_.H));
    height2->setText(ShownInput(inputs_.h));
    // Set last: the setText calls above raise textChanged, and OnEdited ignores them until now.
    initialised_ = true;
}

QLineEdit* CDreskDlg::AddEdit(int id, int x, int y, int width, bool readOnly) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setGeometry(Place(x, y, width, 12));
    edit->setReadOnly(readOnly);
    // The result fields are filled by code; connecting them would count those writes as edits and
    // clear the results being written.
    if (!readOnly) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, id](const QString& text) { OnEdited(id, text); });
    }
    return edit;
}

void CDreskDlg::OnEdited(int id, const QString& text) {
    if (!initialised_)
        return;
    // Any edit, even one that leaves the value unchanged, marks the dialog for a write-back; done
    // still skips inputs equal to loaded_.
    modified_ = true;
    // The operator sets the guides from the results: none may stand beside other inputs.
    ClearResults();
    // A text that is not wholly a number is no valid value: "计算" refuses it, and closing
    // never stores it.
    const double value =
        ParseTaperValue(text.toStdString()).value_or(std::numeric_limits<double>::quiet_NaN());
    // AddEdit connects only the three input ids, so the default case is kIdHeight2.
    switch (id) {
        case kIdAngle:
            inputs_.A = value;
            break;
        case kIdHeight:
            inputs_.H = value;
            break;
        default:
            inputs_.h = value;
            break;
    }
}

void CDreskDlg::ClearResults() {
    resultD_->clear();
    resultM_->clear();
}

void CDreskDlg::OnOK() {
    // ComputeTaper checks all three inputs again, so a NaN left by an unreadable field gives that
    // field's message instead of a result.
    const TaperOutcome outcome = ComputeTaper(inputs_);
    if (!outcome.why.empty()) {
        // Without this, results of an earlier computation would stand beside inputs that were just
        // refused.
        ClearResults();
        QMessageBox box(QMessageBox::Warning, windowTitle(), QString::fromStdU16String(outcome.why),
                        QMessageBox::NoButton, this);
        // The button is added by its own text, so the message box offers the dialog's "确定" and
        // answers with AcceptRole.
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    resultD_->setText(Shown(outcome.result.D));
    resultM_->setText(Shown(outcome.result.M));
}

void CDreskDlg::done(int result) {
    // modified_ is reset after the write, so a second call to done writes nothing more.
    if (modified_) {
        SaveChangedTaperInputs(profile_, inputs_, loaded_);
        modified_ = false;
    }
    QDialog::done(result);
}

void CDreskDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The menu lives on the stack; exec blocks until an item is chosen or the menu is dismissed.
    QMenu menu(this);
    menu.addAction(QStringLiteral("关于 锥度参数计算工具(&A)..."), this, &CDreskDlg::ShowAbout);
    menu.exec(event->globalPos());
}

void CDreskDlg::ShowAbout() {
    // A modal box built afresh each time, sized in the same dialog units as the main window.
    QDialog about(this);
    about.setWindowTitle(QStringLiteral("关于 锥度参数计算工具"));
    about.setFixedSize(Place(0, 0, 200, 55).size());
    auto* icon = new QLabel(&about);
    icon->setPixmap(TaperIcon().pixmap(32, 32));
    icon->setGeometry(Place(11, 10, 20, 20));
    auto* line = new QLabel(QStringLiteral("锥度参数计算工具1.10 版"), &about);
    line->setGeometry(Place(40, 10, 119, 8));
    auto* ok = new QPushButton(QStringLiteral("确定"), &about);
    ok->setObjectName(QString::number(kIdOk));
    ok->setGeometry(Place(143, 34, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
    about.exec();
}

}  // namespace dresk
