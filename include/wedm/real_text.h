#pragma once
// Real numbers read out of drawing and code text, one rule for every reader: as the C library's
// strtod and sscanf("%lf") read decimal numbers in the C locale, so that a text gives the same
// value whichever reader meets it. A value too small for a double reads as zero (or as the denormal
// it rounds to) with its sign, one too large as an infinity, and "inf" and "nan" as what they
// spell. Whether such a value can be drawn is each reader's own question.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

namespace wedm {

namespace detail {

constexpr bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the number `spelled` (as from_chars took it) lies below 1 in magnitude: the decimal
// exponent of its first significant digit is negative. Asked only of numbers beyond a double's
// range, which lie far from 1 either way.
inline bool BelowOne(std::string_view spelled) {
    std::size_t i = spelled.starts_with('-') ? 1 : 0;
    // The decimal exponent of the first significant digit, the exponent part aside.
    std::int64_t magnitude = 0;
    bool significant = false;
    for (; i < spelled.size() && IsDecimalDigit(spelled[i]); ++i) {
        if (significant) {
            ++magnitude;
        } else {
            significant = spelled[i] != '0';
        }
    }
    if (i < spelled.size() && spelled[i] == '.') {
        ++i;
        for (std::int64_t place = -1; i < spelled.size() && IsDecimalDigit(spelled[i]);
             ++i, --place) {
            if (!significant && spelled[i] != '0') {
                significant = true;
                magnitude = place;
            }
        }
    }
    std::int64_t exponent = 0;
    if (i < spelled.size() && (spelled[i] == 'e' || spelled[i] == 'E')) {
        ++i;
        const bool negative = i < spelled.size() && spelled[i] == '-';
        i += i < spelled.size() && (spelled[i] == '-' || spelled[i] == '+') ? 1 : 0;
        // Held far beyond any double's exponent, however many digits the text has.
        constexpr std::int64_t kHeld = 1'000'000'000'000;
        for (; i < spelled.size() && IsDecimalDigit(spelled[i]); ++i) {
            exponent = exponent < kHeld ? exponent * 10 + (spelled[i] - '0') : kHeld;
        }
        exponent = negative ? -exponent : exponent;
    }
    return magnitude + exponent < 0;
}

}  // namespace detail

// The number at the front of `text` (blanks before it are the caller's; one sign, '+' or '-')
// into `value`: how many characters it took, 0 when no number starts there.
inline std::size_t ReadReal(std::string_view text, double& value) {
    const std::size_t plus = text.starts_with('+') ? 1 : 0;
    const char* const first = text.data() + plus;
    const char* const last = text.data() + text.size();
    if (plus == 1 && first < last && *first == '-') {
        return 0;
    }
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (error == std::errc::invalid_argument) {
        return 0;
    }
    if (error == std::errc::result_out_of_range) {
        const std::string_view spelled(first, static_cast<std::size_t>(end - first));
        const double magnitude =
            detail::BelowOne(spelled) ? 0.0 : std::numeric_limits<double>::infinity();
        parsed = spelled.starts_with('-') ? -magnitude : magnitude;
    }
    value = parsed;
    return plus + static_cast<std::size_t>(end - first);
}

}  // namespace wedm
