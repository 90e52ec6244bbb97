#pragma once
// Job-fee arithmetic shared by the main program's fee dialog and receipts and by the fee
// settlement program's list and bills: billing area, machining hours, the fee of one part,
// the price of a stored record, the number texts of the pages and an amount written out in
// Chinese capital numerals. Numbers are written the same way in every locale.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "wedm/number_text.h"

namespace wedm::fee {

// 0: by machining hours and threadings; 1: by area and small holes.
inline constexpr int kByHours = 0;
inline constexpr int kByArea = 1;

// Square millimetres of cut area per machining hour when none is given.
inline constexpr uint32_t kDefaultTimeIndex = 1500;

// What one job's fee is computed from.
struct FeeTerms {
    int method = kByHours;
    double cutLength = 0.0;   // mm
    double thickness = 0.0;   // mm
    uint32_t time = 0;        // hour index, mm² per hour
    double unitPrice = 0.0;   // per hour, or per mm²
    double piecePrice = 0.0;  // per threading beyond the deducted ones, or per small hole
    double other = 0.0;       // per part, by area only
    uint32_t threadings = 0;  // contours of the code
    uint32_t deduct = 0;      // threadings not charged, or small holes
    uint32_t copies = 1;
};

inline double Area(const FeeTerms& t) {
    return t.cutLength * t.thickness;
}

// An hour index of 0 counts no hours.
inline double Hours(const FeeTerms& t) {
    return t.time == 0 ? 0.0 : Area(t) / t.time;
}

// Threadings charged by hours: none when no more than the deducted ones were made.
inline uint32_t ChargedThreadings(const FeeTerms& t) {
    return t.threadings > t.deduct ? t.threadings - t.deduct : 0;
}

// The three parts of one part's fee, as the fee list shows them: by hours the hours, the
// threadings and nothing; by area the area, the small holes and the other fee.
struct FeeParts {
    double first = 0.0;
    double second = 0.0;
    double third = 0.0;
};

inline FeeParts PartsOf(const FeeTerms& t) {
    if (t.method == kByArea)
        return {Area(t) * t.unitPrice, t.deduct * t.piecePrice, t.other};
    return {Hours(t) * t.unitPrice, ChargedThreadings(t) * t.piecePrice, 0.0};
}

// Fee of one part.
inline double PartFee(const FeeTerms& t) {
    const FeeParts p = PartsOf(t);
    return p.first + p.second + p.third;
}

inline double Price(const FeeTerms& t) {
    return PartFee(t) * t.copies;
}

// Price per part; a record of no copies costs nothing per part.
inline double PricePerPart(const FeeTerms& t) {
    return t.copies == 0 ? 0.0 : Price(t) / t.copies;
}

// Cut length below which a contour's area fee stays under the price of a small hole, so it
// is charged as a small hole. Without a unit price or thickness every contour is one (none
// when holes cost nothing either).
inline double SmallHoleLength(double piecePrice, double unitPrice, double thickness) {
    const double perMm = unitPrice * thickness;
    if (!(perMm > 0.0))
        return piecePrice > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
    return piecePrice / perMm;
}

// ---- number texts ----

// As "%1.<digits>lf" writes a double.
inline std::string Fixed(double value, int digits) {
    return FixedText(value, digits);
}

// As "%lg" writes a double.
inline std::string Short(double value) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    std::string text = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
    DropZeroSigns(text);
    return text;
}

inline std::u16string Widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The amount in capital numerals, each digit followed by its unit, then "(￥%1.2lf)":
// 1234.5 gives 壹仟贰佰叁拾肆元伍角零分(￥1234.50). Zeros keep their units. Past 亿 the
// units go on as 拾佰仟万 and 亿 again, so no digit of a large total is lost; a negative
// amount starts with 负; a value that is no number is given only in figures.
inline std::u16string CapitalAmount(double total) {
    static constexpr char16_t kNumerals[] = u"零壹贰叁肆伍陆柒捌玖";
    static constexpr char16_t kSmallUnits[] = u"分角元";
    static constexpr char16_t kTens[] = u"拾佰仟";
    const std::string figures = Fixed(total, 2);
    std::u16string out;
    if (std::isfinite(total)) {
        std::string digits;
        for (char c : figures) {
            if (c >= '0' && c <= '9')
                digits.push_back(c);
        }
        if (total < 0.0 && digits.find_first_not_of('0') != std::string::npos)
            out += u"负";
        const size_t n = digits.size();
        for (size_t i = 0; i < n; ++i) {
            out.push_back(kNumerals[digits[i] - '0']);
            const size_t place = n - 1 - i;  // 0 分, 1 角, 2 元, ...
            if (place < 3) {
                out.push_back(kSmallUnits[place]);
            } else {
                const size_t k = place - 2;  // places above 元
                if (k % 4 != 0)
                    out.push_back(kTens[k % 4 - 1]);
                else
                    out.push_back(k % 8 == 4 ? u'万' : u'亿');
            }
        }
    }
    return out + u"(￥" + Widen(figures) + u")";
}

}  // namespace wedm::fee
