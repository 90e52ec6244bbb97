/*
 * Shows a modal Qt message box for the notifier interface. The type's low four bits pick the
 * button set, bits 0x70 pick the icon, and the topmost flag keeps the box above other windows. The
 * value returned is the answer constant of the button pressed.
 */
#include "JQ/workspace/message_box_notifier.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace jq {

namespace {

constexpr char16_t kCaption[] = u"JQ线切割编程系统";

QMessageBox::Icon IconOf(int32_t type) {
    // Only the icon bits are tested, so the button and topmost flags in type do not change the
    // icon. Any unlisted value gives no icon.
    switch (type & 0x70) {
        case wedm::kMbIconQuestion:
            return QMessageBox::Question;
        case wedm::kMbIconExclamation:
            return QMessageBox::Warning;
        case wedm::kMbIconInformation:
            return QMessageBox::Information;
        case 0x10:
            return QMessageBox::Critical;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int32_t MessageBoxNotifier::Show(std::u16string_view text, int32_t type) {
    QMessageBox box(IconOf(type), QString::fromStdU16String(std::u16string(kCaption)),
                    QString::fromStdU16String(std::u16string(text)), QMessageBox::NoButton, owner_);
    struct Button {
        const char16_t* text;
        int32_t answer;
    };
    // The answers are the platform's button numbers the callers compare with.
    std::vector<Button> buttons;
    // Any button code other than the three listed gets a single button that answers kIdOk.
    switch (type & 0xF) {
        case wedm::kMbOkCancel:
            buttons = {{u"确定", wedm::kIdOk}, {u"取消", wedm::kIdCancel}};
            break;
        case wedm::kMbYesNoCancel:
            buttons = {
                {u"是(&Y)", wedm::kIdYes}, {u"否(&N)", wedm::kIdNo}, {u"取消", wedm::kIdCancel}};
            break;
        case wedm::kMbYesNo:
            buttons = {{u"是(&Y)", wedm::kIdYes}, {u"否(&N)", wedm::kIdNo}};
            break;
        default:
            buttons = {{u"确定", wedm::kIdOk}};
            break;
    }
    std::vector<std::pair<QAbstractButton*, int32_t>> made;
    for (const Button& button : buttons) {
        // The cancel answer takes Qt's reject role, the no answer takes the negative role, and
        // every other answer takes the accept role.
        const auto role = button.answer == wedm::kIdCancel ? QMessageBox::RejectRole
                          : button.answer == wedm::kIdNo   ? QMessageBox::NoRole
                                                           : QMessageBox::AcceptRole;
        made.emplace_back(box.addButton(QString::fromStdU16String(button.text), role),
                          button.answer);
    }
    if (type & wedm::kMbTopmost) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    box.exec();
    // Maps the clicked widget back to its answer. If no listed button was clicked, control falls
    // through.
    for (const auto& [widget, answer] : made) {
        if (box.clickedButton() == widget) {
            return answer;
        }
    }
    // Esc or the close box: cancel where there is one, else the only button.
    return buttons.size() == 1              ? buttons.front().answer
           : (type & 0xF) == wedm::kMbYesNo ? wedm::kIdNo
                                            : wedm::kIdCancel;
}

}  // namespace jq
