/*
 * Bridges the program's own text building and the checked formatter. FormatNumber prints into a
 * 512-byte buffer and cuts longer output, and Ascii widens each byte to one char16_t. FormatText
 * passes int64_t or double arguments to wedm::FormatChecked and gives nothing when the format is
 * refused.
 */
#include "Vostel/format_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "wedm/checked_format.h"

namespace vostel {

std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

std::string FormatNumber(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Under the C numeric locale, the decimal point does not follow the user's locale.
    wedm::WithCNumericLocale([&] { return vsnprintf(buffer, sizeof buffer, format, args); });
    va_end(args);
    return buffer;
}

std::optional<std::u16string> FormatText(std::u16string_view format,
                                         std::span<const FormatArg> args) {
    std::vector<wedm::FormatArg> values;
    values.reserve(args.size());
    for (const FormatArg& arg : args)
        values.push_back(std::holds_alternative<double>(arg)
                             ? wedm::FormatArg::Double(std::get<double>(arg))
                             : wedm::FormatArg::Int(std::get<int64_t>(arg)));
    std::u16string out;
    if (!wedm::FormatChecked(format, values, out))
        return std::nullopt;
    return out;
}

}  // namespace vostel
