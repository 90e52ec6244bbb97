/*
 * Converts between edit text and numbers with to_chars and from_chars, which ignore the locale.
 */
#include "Curves/edit_number.h"

#include <charconv>
#include <cmath>

namespace curves {

std::string FormatEditNumber(double value) {
    char text[64];
    // General form with precision 6 matches %g, e.g. 25.56984 shows as "25.5698".
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

bool ParseEditNumber(std::string_view text, double& value) {
    std::size_t at = text.find_first_not_of(" \t\n\r\f\v");
    if (at == std::string_view::npos) {
        return false;
    }
    // from_chars does not take a leading '+', so it is skipped by hand; text after the number is
    // ignored.
    if (text[at] == '+') {
        ++at;
    }
    double parsed = 0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), parsed,
                                        std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseEditCount(std::string_view text, unsigned long& value) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) {
        return false;
    }
    const std::size_t last = text.find_last_not_of(" \t");
    unsigned long parsed = 0;
    // Trailing blanks are trimmed and the rest must be all digits; from_chars refuses a '-' and
    // reports an overflowing count as out of range.
    const auto result = std::from_chars(text.data() + at, text.data() + last + 1, parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + last + 1) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace curves
