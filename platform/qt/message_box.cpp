/*
 * Shows a modal Qt message box for a notifier message type and turns the clicked button into the
 * notifier's answer ids. IconFor picks the icon from the type's icon bits, the low bits pick the
 * button set, and ShowMessageBox maps Esc or the close box to the last button of that set.
 */
#include "platform/qt/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/qt_text.h"

namespace wedm {
namespace {

// The information bit wins over any other icon bits.
QMessageBox::Icon IconFor(int32_t type) {
    // The information bit lies outside the question/exclamation pair.
    if (type & kMbIconInformation)
        return QMessageBox::Information;
    // Only the question and exclamation values of these two bits get an icon; any other
    // combination shows none.
    switch (type & 0x30) {
        case kMbIconQuestion:
            return QMessageBox::Question;
        case kMbIconExclamation:
            return QMessageBox::Warning;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int32_t ShowMessageBox(const QString& caption, std::u16string_view text, int32_t type,
                       QWidget* parent) {
    // Without a parent the box takes the application's active window as its parent.
    QMessageBox box(parent != nullptr ? parent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(caption);
    // Plain text, so characters in the message are never taken as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(Q(text));
    box.setIcon(IconFor(type));
    if (type & kMbTopmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    // An unknown button set falls back to a single OK button in the default branch.
    switch (type & 0xF) {
        case kMbOkCancel:
            yes = box.addButton(Q(u"确定"), QMessageBox::AcceptRole);
            cancel = box.addButton(Q(u"取消"), QMessageBox::RejectRole);
            break;
        case kMbYesNoCancel:
            yes = box.addButton(Q(u"是(&Y)"), QMessageBox::YesRole);
            no = box.addButton(Q(u"否(&N)"), QMessageBox::NoRole);
            cancel = box.addButton(Q(u"取消"), QMessageBox::RejectRole);
            break;
        case kMbYesNo:
            yes = box.addButton(Q(u"是(&Y)"), QMessageBox::YesRole);
            no = box.addButton(Q(u"否(&N)"), QMessageBox::NoRole);
            break;
        default:
            yes = box.addButton(Q(u"确定"), QMessageBox::AcceptRole);
            break;
    }
    box.setDefaultButton(yes);
    // Esc picks Cancel where there is one, else No, else the only button.
    box.setEscapeButton(cancel ? cancel : no ? no : yes);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes)
        return kIdYes;
    if (clicked != nullptr && clicked == no)
        return kIdNo;
    // Reached when the dialog closed with no button clicked, or with Cancel clicked.
    return cancel ? kIdCancel : no ? kIdNo : kIdOk;
}

}  // namespace wedm
