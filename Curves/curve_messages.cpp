/*
 * Builds the range refusal text from ASCII digits widened to UTF-16, e.g. low 3 shows as "3".
 */
#include "Curves/curve_messages.h"

namespace curves {

namespace {

std::u16string Digits(uint32_t n) {
    std::u16string text;
    for (char c : std::to_string(n)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

}  // namespace

std::u16string CountRangePrompt(uint32_t low, uint32_t high) {
    return u"请输入一个 " + Digits(low) + u" 至 " + Digits(high) + u" 之间的整数。";
}

}  // namespace curves
