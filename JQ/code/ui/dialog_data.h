#pragma once
// Number fields of the dialogs: how a double is shown in an edit and read back.

#include <QLocale>
#include <QString>
#include <cstdlib>

#include "wedm/number_text.h"

namespace jq {

// As the dialogs' data exchange writes a double: shortest form with 15 significant digits.
inline QString DoubleText(double value) {
    return QString::fromStdString(wedm::NumberText("%.15g", value));
}

// A whole edit text as a double in the C locale; false when it holds no number.
inline bool ReadDouble(const QString& text, double& value) {
    bool ok = false;
    const double parsed = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok) {
        value = parsed;
    }
    return ok;
}

// As "%lg" writes a double.
inline QString ShortDoubleText(double value) {
    return QString::fromStdString(wedm::NumberText("%lg", value));
}

// As "%lf" scans a text: the number at its start, after blanks; false (value untouched) when
// there is none. The programs run with the C numeric locale.
inline bool ScanDouble(const QString& text, double& value) {
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double parsed = std::strtod(begin, &end);
    if (end == begin) {
        return false;
    }
    value = parsed;
    return true;
}

// The message of a refused number entry.
inline constexpr char16_t kEnterNumber[] = u"请输入一个数字。";

}  // namespace jq
