#pragma once
// The dialog's texts between the library's UTF-16 strings and Qt.

#include <QString>

#include <string>

namespace dorvel {

inline QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}
inline std::u16string U(const QString& text) {
    return text.toStdU16String();
}

}  // namespace dorvel
