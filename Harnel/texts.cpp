/*
 * Supplies the out-of-line parts of the text helpers: ToText turns a number into UTF-16 digits,
 * FillNext fills one "%s" or "%d" place at a time for Format, and ReplaceAll substitutes text.
 */
#include "Harnel/texts.h"

namespace harnel::detail {

std::u16string ToText(long long number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// Returns the pattern text from `from` up to the next place, followed by value, and moves `from`
// past the place. Either place takes any value. With no place left it returns empty and leaves
// `from` unchanged, so that value is dropped.
std::u16string FillNext(std::u16string_view pattern, size_t& from, const std::u16string& value) {
    for (size_t i = from; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == u'%' && (pattern[i + 1] == u's' || pattern[i + 1] == u'd')) {
            std::u16string out(pattern.substr(from, i - from));
            out += value;
            from = i + 2;
            return out;
        }
    }
    return {};
}

}  // namespace harnel::detail

namespace harnel {

std::u16string ReplaceAll(std::u16string text, std::u16string_view what, std::u16string_view with) {
    if (what.empty())
        return text;
    // The search resumes past the inserted text, so a `with` that contains `what` is not replaced
    // again and the loop ends.
    for (size_t at = text.find(what); at != std::u16string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace harnel
