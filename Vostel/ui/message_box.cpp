#include "Vostel/ui/message_box.h"
#include "Vostel/ui/qt_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vostel {

int32_t VostelNotifier::Show(std::u16string_view text, int32_t type) {
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName("VostelMessage");
    box.setWindowTitle(Q(kVostelCaption));
    box.setTextFormat(Qt::PlainText);
    box.setText(Q(text));
    switch (type & 0x30) {
        case wedm::kMbIconQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case wedm::kMbIconExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case wedm::kMbIconInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    if (type & wedm::kMbTopmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (type & 0xF) {
        case wedm::kMbOkCancel:
            yes = box.addButton(Q(u"确定"), QMessageBox::AcceptRole);
            cancel = box.addButton(Q(u"取消"), QMessageBox::RejectRole);
            break;
        case wedm::kMbYesNoCancel:
            yes = box.addButton(Q(u"是(&Y)"), QMessageBox::YesRole);
            no = box.addButton(Q(u"否(&N)"), QMessageBox::NoRole);
            cancel = box.addButton(Q(u"取消"), QMessageBox::RejectRole);
            break;
        case wedm::kMbYesNo:
            yes = box.addButton(Q(u"是(&Y)"), QMessageBox::YesRole);
            no = box.addButton(Q(u"否(&N)"), QMessageBox::NoRole);
            break;
        default:
            yes = box.addButton(Q(u"确定"), QMessageBox::AcceptRole);
            break;
    }
    box.setDefaultButton(yes);
    // Esc and the close box: Cancel where there is one, else No, else OK.
    box.setEscapeButton(cancel ? cancel : no ? no : yes);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes)
        return wedm::kIdYes;
    if (clicked != nullptr && clicked == no)
        return wedm::kIdNo;
    return cancel ? wedm::kIdCancel : no ? wedm::kIdNo : wedm::kIdOk;
}

}  // namespace vostel
