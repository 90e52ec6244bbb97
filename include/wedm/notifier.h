#pragma once
// How core code shows a message to the operator and gets the answer, without a display.
// The Qt side is Calvex's MsgBox; tests record the texts and script the answers.

#include <cstdint>
#include <string>
#include <string_view>

namespace wedm {

// Message-box style values (low four bits: buttons; 0x30: icon; 0x1000: topmost).
enum MessageType : int32_t {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconInformation = 0x40,
    kMbTopmost = 0x1000,
};

// Answers: the button that ended the box; 0 when it could not be shown.
enum MessageAnswer : int32_t {
    kIdNone = 0,
    kIdOk = 1,
    kIdCancel = 2,
    kIdYes = 1,  // "是(&Y)" sits on the OK button
    kIdNo = 7,
};

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual int32_t Show(std::u16string_view text, int32_t type) = 0;
};

}  // namespace wedm
