#pragma once
// Numbers written for the operator or into a file: under the C numeric locale, and a value
// that shows as zero in its precision shows without a sign ("0.00", never "-0.00"; a tiny
// negative value rounds to a zero that must not look like a direction).

#include <locale.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace wedm {

// Runs f with the C numeric locale in this thread only.
template <typename F>
auto WithCNumericLocale(F f) {
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t old = uselocale(c);
    auto result = f();
    uselocale(old);
    return result;
}

// Drops the minus sign of every number in the text whose digits are all zero. A '-' right
// after a digit or a decimal point is a separator (a date, a range), not a sign, and stays.
// A sign inside a padded field becomes a blank, so that columns keep their width.
template <typename Char>
void DropZeroSigns(std::basic_string<Char>& text) {
    const auto digit = [](Char c) { return c >= Char('0') && c <= Char('9'); };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != Char('-') || (i > 0 && (digit(text[i - 1]) || text[i - 1] == Char('.')))) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        bool digits = false;
        bool zero = true;
        while (end < text.size() && (digit(text[end]) || text[end] == Char('.'))) {
            digits = digits || digit(text[end]);
            zero = zero && (text[end] == Char('0') || text[end] == Char('.'));
            ++end;
        }
        if (digits && zero) {
            if (i > 0 && text[i - 1] == Char(' ')) {
                text[i] = Char(' ');
            } else {
                text.erase(i, 1);
                end -= 1;
            }
        }
        i = end;
    }
}

// Whether the text of one number is a zero with a minus sign ("-0.000", "  -0.0e+00").
inline bool IsSignedZero(std::string_view text) {
    const std::size_t sign = text.find_first_not_of(' ');
    if (sign == std::string_view::npos || text[sign] != '-') {
        return false;
    }
    bool digits = false;
    for (std::size_t i = sign + 1; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] >= '1' && text[i] <= '9') {
            return false;
        }
        digits = digits || text[i] == '0';
    }
    return digits;
}

// printf of numbers only (no %s) into ASCII text, zeros without a sign.
template <typename... Values>
std::string NumberText(const char* format, Values... values) {
    std::string text;
    WithCNumericLocale([&] {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        // As long as the numbers need: a huge coordinate is written whole.
        const int length = std::snprintf(nullptr, 0, format, values...);
        text.assign(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
        return std::snprintf(text.data(), text.size() + 1, format, values...);
#pragma GCC diagnostic pop
    });
    DropZeroSigns(text);
    return text;
}

// The same widened to UTF-16.
template <typename... Values>
std::u16string NumberText16(const char* format, Values... values) {
    const std::string narrow = NumberText(format, values...);
    return std::u16string(narrow.begin(), narrow.end());
}

// A value with a fixed count of decimals, as "%1.<decimals>lf" writes it; empty when the
// value does not fit the buffer.
inline std::string FixedText(double value, int decimals) {
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        return {};
    }
    std::string text(buffer, end);
    DropZeroSigns(text);
    return text;
}

inline std::u16string FixedText16(double value, int decimals) {
    const std::string narrow = FixedText(value, decimals);
    return std::u16string(narrow.begin(), narrow.end());
}

}  // namespace wedm
