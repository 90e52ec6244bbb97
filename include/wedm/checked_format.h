#pragma once
// printf-style formatting of operator-supplied templates. A template is checked before use:
// only literal text, "%%" and conversions whose type matches the next value are accepted,
// so a stray "%s" or "%n" in a setting can never read or write memory.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace wedm {

struct FormatArg {
    bool isDouble = false;
    long long i = 0;
    double d = 0.0;

    static FormatArg Int(long long v) { return {false, v, 0.0}; }
    static FormatArg Double(double v) { return {true, 0, v}; }
};

struct FormatRules {
    // When set: no precision, only h or l as length and d, i or u as conversion.
    bool lineNumberOnly = false;
    // Required number of conversions; -1 for any number up to the values given.
    int conversions = -1;
};

// False when the template is not accepted; `out` is then empty.
inline bool FormatChecked(std::u16string_view format, std::span<const FormatArg> args,
                          std::u16string& out, FormatRules rules = {}) {
    out.clear();
    size_t next = 0;
    size_t i = 0;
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
        while (i < format.size() &&
               std::u16string_view(u"-+ #0").find(format[i]) != std::u16string_view::npos) {
            spec.push_back(static_cast<char>(format[i]));
            ++i;
        }
        int digits = 0;
        while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
            if (++digits > 3)
                return out.clear(), false;
            spec.push_back(static_cast<char>(format[i]));
            ++i;
        }
        if (i < format.size() && format[i] == u'.') {
            if (rules.lineNumberOnly)
                return out.clear(), false;
            spec.push_back('.');
            ++i;
            digits = 0;
            while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                if (++digits > 3)
                    return out.clear(), false;
                spec.push_back(static_cast<char>(format[i]));
                ++i;
            }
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
        const bool intConv = std::string_view("diuxXo").find(conv) != std::string_view::npos;
        const bool doubleConv = std::string_view("fFeEgG").find(conv) != std::string_view::npos;
        if (rules.lineNumberOnly && (std::string_view("diu").find(conv) == std::string_view::npos ||
                                     (length != "" && length != "h" && length != "l")))
            return out.clear(), false;
        if (length != "" && length != "h" && length != "hh" && length != "l" && length != "ll" &&
            !(doubleConv && length == "L"))
            return out.clear(), false;
        if ((!intConv && !doubleConv) || next >= args.size() || args[next].isDouble != doubleConv)
            return out.clear(), false;
        const FormatArg& arg = args[next++];
        char buffer[400];
        if (doubleConv) {
            spec.push_back(conv);
            std::snprintf(buffer, sizeof buffer, spec.c_str(), arg.d);
        } else {
            const bool isSigned = conv == 'd' || conv == 'i';
            long long value = arg.i;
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
            if (isSigned)
                std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
            else
                std::snprintf(buffer, sizeof buffer, spec.c_str(),
                              static_cast<unsigned long long>(value));
        }
        for (const char* p = buffer; *p; ++p)
            out.push_back(static_cast<unsigned char>(*p));
    }
    if (rules.conversions >= 0 && static_cast<int>(next) != rules.conversions)
        return out.clear(), false;
    return true;
}

}  // namespace wedm
