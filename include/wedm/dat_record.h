#pragma once
// The values of one Autop text record ("L 3=x1,y1,x2,y2" and its kin), read alike by the main
// program and the preview. Each value is the whole of its field between commas, blanks aside: a
// field that is more than a number ("0x1p5", "1.5e", "+-1") is no value, never its front part.

#include <cstddef>
#include <string>
#include <string_view>

#include "wedm/real_text.h"

namespace wedm::dat {

// Values of a record of `kind`: L x1, y1, x2, y2; C centre x, centre y, radius; A centre x,
// centre y, start x, start y, end x, end y (then its direction letter); P x, y. 0 for other
// kinds.
inline int ValueCount(char16_t kind) {
    switch (kind) {
        case u'L':
            return 4;
        case u'C':
            return 3;
        case u'A':
            return 6;
        case u'P':
            return 2;
        default:
            return 0;
    }
}

namespace detail {

inline bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

inline std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The field as a number, all of it.
inline bool WholeNumber(std::u16string_view field, double& value) {
    field = Trimmed(field);
    std::string spelled;
    for (const char16_t c : field) {
        if (c >= 0x80) {
            return false;
        }
        spelled.push_back(static_cast<char>(c));
    }
    return !spelled.empty() && ReadReal(spelled, value) == spelled.size();
}

}  // namespace detail

struct RecordValues {
    double v[6] = {};
    // Arcs: N (or no letter) runs counter-clockwise from start to end, any other letter from end
    // to start.
    bool counterClockwise = true;
};

// The values after the record's "="; false when any of them is missing or is not wholly a
// number. Fields after the last value are the record's own (an arc's letter) or ignored.
inline bool ReadRecordValues(char16_t kind, std::u16string_view text, RecordValues& out) {
    const int count = ValueCount(kind);
    if (count == 0) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::size_t comma = text.find(u',');
        if (!detail::WholeNumber(text.substr(0, comma), out.v[i])) {
            return false;
        }
        text = comma == std::u16string_view::npos ? std::u16string_view() : text.substr(comma + 1);
    }
    if (kind == u'A') {
        const std::u16string_view letter = detail::Trimmed(text);
        out.counterClockwise = letter.empty() || letter.front() == u'N';
    }
    return true;
}

}  // namespace wedm::dat
