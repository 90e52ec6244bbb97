#pragma once
// printf-style formatting of operator-supplied templates (code line texts, line numbers,
// multi-cut and ISO texts). A template is checked before use: only literal text, "%%" and
// number conversions are accepted, each taking the next value converted to the conversion's
// own type, so a stray "%s" or "%n" in a setting can never read or write memory. Numbers
// are written under the C numeric locale whatever locale the program runs in.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "wedm/number_text.h"

namespace wedm {

struct FormatArg {
    bool isDouble = false;
    long long i = 0;
    double d = 0.0;

    static FormatArg Int(long long v) { return {false, v, 0.0}; }
    static FormatArg Double(double v) { return {true, 0, v}; }
};

struct FormatRules {
    // When set: an integer as the line-number writer prints it: flags "-+ 0", a width up to
    // kMaxLineNumberWidth, d, i or u, no precision and no length (a short one would wrap).
    bool lineNumberOnly = false;
    // Required number of conversions; -1 for any number up to the values given.
    int conversions = -1;
};

// Widths and precisions above this are refused: they only make texts no machine reads.
constexpr int kMaxFormatWidth = 64;
// A line number is at most 10 digits and a sign; a wider one only pads, and its line must stay
// within the 259 characters a code line holds.
constexpr int kMaxLineNumberWidth = 20;

// The rules: flags "-+ #0", width and precision up to kMaxFormatWidth, length h, hh, l, ll
// (L with floating conversions), conversion d, i, u or f, F, e, E, g, G; a floating value given
// to an integer conversion is truncated (refused when it does not fit), an integer given to a
// floating conversion is widened. False when the template is not accepted; `out` is then empty.
inline bool FormatChecked(std::u16string_view format, std::span<const FormatArg> args,
                          std::u16string& out, FormatRules rules = {}) {
    out.clear();
    size_t next = 0;
    size_t i = 0;
    const auto number = [&](std::string& spec) {
        int value = 0;
        while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
            value = value * 10 + (format[i] - u'0');
            if (value > kMaxFormatWidth)
                return false;
            spec.push_back(static_cast<char>(format[i]));
            ++i;
        }
        return true;
    };
    while (i < format.size()) {
        const char16_t c = format[i];
        if (c != u'%') {
            out.push_back(c);
            ++i;
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        std::string spec = "%";
        const std::u16string_view flags = rules.lineNumberOnly ? u"-+ 0" : u"-+ #0";
        while (i < format.size() && flags.find(format[i]) != std::u16string_view::npos) {
            spec.push_back(static_cast<char>(format[i]));
            ++i;
        }
        const std::size_t widthAt = spec.size();
        if (!number(spec))
            return out.clear(), false;
        if (rules.lineNumberOnly && spec.size() > widthAt &&
            std::stoi(spec.substr(widthAt)) > kMaxLineNumberWidth)
            return out.clear(), false;
        if (i < format.size() && format[i] == u'.') {
            if (rules.lineNumberOnly)
                return out.clear(), false;
            spec.push_back('.');
            ++i;
            if (!number(spec))
                return out.clear(), false;
        }
        std::string length;
        while (i < format.size() && (format[i] == u'h' || format[i] == u'l' || format[i] == u'L') &&
               length.size() < 2) {
            length.push_back(static_cast<char>(format[i]));
            ++i;
        }
        if (i >= format.size())
            return out.clear(), false;
        const char conv = format[i] < 0x80 ? static_cast<char>(format[i]) : '?';
        ++i;
        const bool intConv = std::string_view("diu").find(conv) != std::string_view::npos;
        const bool doubleConv = std::string_view("fFeEgG").find(conv) != std::string_view::npos;
        if (rules.lineNumberOnly && (!intConv || !length.empty()))
            return out.clear(), false;
        if (length != "" && length != "h" && length != "hh" && length != "l" && length != "ll" &&
            !(doubleConv && length == "L"))
            return out.clear(), false;
        if ((!intConv && !doubleConv) || next >= args.size())
            return out.clear(), false;
        const FormatArg& arg = args[next++];
        char buffer[512];
        if (doubleConv) {
            spec.push_back(conv);
            const double value = arg.isDouble ? arg.d : static_cast<double>(arg.i);
            const auto print = [&](double v) {
                return WithCNumericLocale(
                    [&] { return std::snprintf(buffer, sizeof buffer, spec.c_str(), v); });
            };
            print(value);
            // A value that shows as zero is written as zero is, without a sign.
            if (IsSignedZero(buffer))
                print(0.0);
        } else {
            if (arg.isDouble && !(std::fabs(arg.d) < 9.2e18))
                return out.clear(), false;
            const bool isSigned = conv != 'u';
            long long value = arg.isDouble ? static_cast<long long>(arg.d) : arg.i;
            // Narrowed as printf would, then widened with the right signedness.
            if (length == "h")
                value = isSigned ? static_cast<long long>(static_cast<short>(value))
                                 : static_cast<long long>(static_cast<unsigned short>(value));
            else if (length == "hh")
                value = isSigned ? static_cast<long long>(static_cast<signed char>(value))
                                 : static_cast<long long>(static_cast<unsigned char>(value));
            else if (length.empty())
                value = isSigned ? static_cast<long long>(static_cast<int>(value))
                                 : static_cast<long long>(static_cast<unsigned int>(value));
            spec += "ll";
            spec.push_back(conv);
            WithCNumericLocale([&] {
                return isSigned ? std::snprintf(buffer, sizeof buffer, spec.c_str(), value)
                                : std::snprintf(buffer, sizeof buffer, spec.c_str(),
                                                static_cast<unsigned long long>(value));
            });
        }
        for (const char* p = buffer; *p; ++p)
            out.push_back(static_cast<unsigned char>(*p));
    }
    if (rules.conversions >= 0 && static_cast<int>(next) != rules.conversions)
        return out.clear(), false;
    return true;
}

}  // namespace wedm
