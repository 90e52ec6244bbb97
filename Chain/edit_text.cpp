/*
 * Converts numbers to and from edit-box text with to_chars and from_chars, which ignore the C
 * locale. Doubles print in general form with six significant digits, so 12.7 shows as "12.7".
 * Parsing skips leading blanks and one plus sign, then reads the longest leading number and
 * ignores what follows.
 */
#include "Chain/edit_text.h"

#include <charconv>
#include <cmath>

namespace chain {

namespace {

constexpr std::string_view kBlanks = " \t\n\r\f\v";

// Skips leading blanks and one '+', which from_chars does not take.
const char* NumberStart(std::string_view text) {
    std::size_t at = text.find_first_not_of(kBlanks);
    if (at == std::string_view::npos) {
        return nullptr;
    }
    if (text[at] == '+') {
        ++at;
    }
    return text.data() + at;
}

}  // namespace

std::string FormatDouble(double value) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::string FormatCount(int32_t value) {
    return std::to_string(value);
}

bool ParseDouble(std::string_view text, double& value) {
    const char* start = NumberStart(text);
    if (start == nullptr) {
        return false;
    }
    double parsed = 0;
    const auto result =
        std::from_chars(start, text.data() + text.size(), parsed, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which isfinite refuses; a value out of range fails
    // through ec.
    if (result.ec != std::errc() || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseCount(std::string_view text, int32_t& value) {
    const char* start = NumberStart(text);
    if (start == nullptr) {
        return false;
    }
    int32_t parsed = 0;
    // "3000000000" does not fit int32_t, so ec reports out of range and the call fails.
    const auto result = std::from_chars(start, text.data() + text.size(), parsed);
    if (result.ec != std::errc()) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace chain
