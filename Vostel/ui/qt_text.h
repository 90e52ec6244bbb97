#pragma once
// UTF-16 texts of the link engine as Qt strings.

#include <QString>

#include <string_view>

namespace vostel {

inline QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vostel
