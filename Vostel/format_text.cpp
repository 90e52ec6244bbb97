#include "Vostel/format_text.h"

#include <locale.h>
#include <clocale>
#include <cstdarg>
#include <cstdio>

namespace vostel {
namespace {

constexpr int kMaxWidth = 64;

// Runs f under the C numeric locale in this thread only.
template <typename F>
auto WithCLocale(F f) {
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    locale_t old = uselocale(c);
    auto result = f();
    uselocale(old);
    return result;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

std::string FormatNumber(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    WithCLocale([&] { return vsnprintf(buffer, sizeof buffer, format, args); });
    va_end(args);
    return buffer;
}

std::optional<std::u16string> FormatText(std::u16string_view format,
                                         std::span<const FormatArg> args) {
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        std::string spec = "%";
        size_t j = i + 1;
        while (j < format.size() &&
               std::u16string_view(u"-+ 0#").find(format[j]) != std::u16string_view::npos) {
            spec.push_back(static_cast<char>(format[j++]));
        }
        int width = 0;
        while (j < format.size() && IsDigit(format[j])) {
            width = width * 10 + (format[j] - u'0');
            if (width > kMaxWidth)
                return std::nullopt;
            spec.push_back(static_cast<char>(format[j++]));
        }
        if (j < format.size() && format[j] == u'.') {
            spec.push_back('.');
            ++j;
            int precision = 0;
            while (j < format.size() && IsDigit(format[j])) {
                precision = precision * 10 + (format[j] - u'0');
                if (precision > kMaxWidth)
                    return std::nullopt;
                spec.push_back(static_cast<char>(format[j++]));
            }
        }
        if (j < format.size() && format[j] == u'l')
            ++j;
        if (j >= format.size() || next >= args.size())
            return std::nullopt;
        const char16_t conversion = format[j];
        char buffer[160];
        if (conversion == u'd' || conversion == u'i') {
            spec += "lld";
            const long long value = std::holds_alternative<int64_t>(args[next])
                                        ? std::get<int64_t>(args[next])
                                        : static_cast<long long>(std::get<double>(args[next]));
            WithCLocale([&] { return snprintf(buffer, sizeof buffer, spec.c_str(), value); });
        } else if (conversion == u'f') {
            spec += "f";
            double value = std::holds_alternative<double>(args[next])
                               ? std::get<double>(args[next])
                               : static_cast<double>(std::get<int64_t>(args[next]));
            if (!(value > -1e15 && value < 1e15))
                value = 0;  // keep the text short
            WithCLocale([&] { return snprintf(buffer, sizeof buffer, spec.c_str(), value); });
        } else {
            return std::nullopt;
        }
        ++next;
        out += Ascii(buffer);
        i = j;
    }
    return out;
}

}  // namespace vostel
