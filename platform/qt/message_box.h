#pragma once
// The message box of the suite's Qt programs other than JQ (which has Calvex's): the
// program's caption, the icon and the buttons the message type asks for, the text shown as
// it stands, Chinese button texts.

#include <QString>

#include <string_view>

#include "wedm/notifier.h"

class QWidget;

namespace wedm {

// The answer as the notifier's ids give it (kIdOk, kIdYes, kIdNo, kIdCancel). Esc and the
// close box answer Cancel where there is one, else No, else OK.
int32_t ShowMessageBox(const QString& caption, std::u16string_view text, int32_t type,
                       QWidget* parent = nullptr);

}  // namespace wedm
