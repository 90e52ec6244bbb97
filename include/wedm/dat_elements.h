#pragma once
// The one reading of Autop and YH drawings (.DAT) into elements, for the main program's open and
// the preview alike. The callers read the files and find the .CRS beside a .DAT; these read
// their bytes. What a record cannot give (values that cannot be read or drawn, a record or point
// cut short at the end of its file, a point the .CRS does not hold) goes to the sink as left out.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "wedm/dat_record.h"
#include "wedm/drawable.h"
#include "wedm/element_sink.h"
#include "wedm/text_lines.h"

namespace wedm::dat {

// ---- Autop text ----

// How the text reading ended; the file is read as a YH pair when TakenAsYh.
struct TextReading {
    // A record line (A, C, L or P) was met.
    bool records = false;
    // A line of any other kind ended the reading: the file is no text drawing from there.
    bool otherLine = false;
    bool stopped = false;
    // The record lines from that line on, which no text reading takes (that line itself among
    // them where its bytes are a record's in units the text was not read in).
    std::size_t recordsAfter = 0;

    bool TakenAsYh() const { return !stopped && (otherLine || !records); }
    // Where no .CRS takes over, the records after the line of another kind are lost: told.
    void LeaveOutRecordsAfter(ElementSink& sink) const {
        for (std::size_t i = 0; i < recordsAfter; ++i) {
            sink.LeftOut();
        }
    }
    // Where no .CRS takes over: a text drawing is the records read, those after the line of
    // another kind told, and a file of no line at all an empty one; a file whose first line is
    // of another kind is the element file of a YH pair, no drawing without its points (false,
    // nothing told).
    bool ReadWithoutPoints(ElementSink& sink) const {
        if (!records && otherLine) {
            return false;
        }
        LeaveOutRecordsAfter(sink);
        return true;
    }
};

// Told of a YH element file whose point file, named `crsName`, is not beside it.
inline std::u16string MissingPointFileText(std::u16string_view crsName) {
    return u"缺少点文件“" + std::u16string(crsName) + u"”，未读入任何内容！";
}

// A text line's bytes as text (wedm::DecodeTextLine).
using LineDecoder = std::u16string (*)(std::string_view bytes, bool utf16);

// A UTF-8 byte order mark before the first record marks the text as such; the records are
// ASCII either way.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16Mark = "\xFF\xFE";

// One record line of `kind` after its "=".
inline void ReadTextRecord(char16_t kind, std::u16string_view values, ElementSink& sink) {
    RecordValues record;
    if (!ReadRecordValues(kind, values, record) ||
        !AllDrawable(record.v, static_cast<std::size_t>(ValueCount(kind)))) {
        sink.LeftOut();
        return;
    }
    const double* v = record.v;
    switch (kind) {
        case u'L':
            sink.Line(v[0], v[1], v[2], v[3]);
            break;
        case u'C':
            GiveArcByAngles(sink, v[0], v[1], v[2], 0.0, 2.0 * std::numbers::pi);
            break;
        case u'A':
            if (record.counterClockwise) {
                GiveArcByPoints(sink, v[0], v[1], v[2], v[3], v[4], v[5]);
            } else {
                GiveArcByPoints(sink, v[0], v[1], v[4], v[5], v[2], v[3]);
            }
            break;
        default:
            sink.Point(SnapNearZero(v[0]), SnapNearZero(v[1]));
            break;
    }
}

inline bool IsRecordKind(char16_t kind) {
    return kind == u'A' || kind == u'C' || kind == u'L' || kind == u'P';
}

// A line's bytes from its first character that is neither a blank nor a byte order mark: where
// marked files were joined, each one's mark leads a line, behind blanks or not, and is no part
// of the record.
inline std::string_view WithoutLead(std::string_view raw, bool utf16) {
    const std::string_view mark = utf16 ? kUtf16Mark : kUtf8Mark;
    for (;;) {
        if (raw.starts_with(mark)) {
            raw.remove_prefix(mark.size());
        } else if (!raw.empty() && (!utf16 || (raw.size() >= 2 && raw[1] == '\0')) &&
                   detail::IsBlank(static_cast<unsigned char>(raw[0]))) {
            raw.remove_prefix(utf16 ? 2 : 1);
        } else {
            return raw;
        }
    }
}

// The record lines of bytes that no text reading takes, whatever their units: a line (to any CR
// or LF byte) counts when its first byte that is no NUL, blank or byte order mark is a record
// letter. UTF-16 text without its mark, or UTF-8 text after UTF-16, is counted so too.
inline std::size_t CountRecordLines(std::string_view bytes, ElementSink& sink, bool& stopped) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        if (sink.Stop()) {
            stopped = true;
            return count;
        }
        for (;;) {
            const std::string_view rest = bytes.substr(at);
            if (rest.starts_with(kUtf8Mark) || rest.starts_with(kUtf16Mark)) {
                at += rest.starts_with(kUtf8Mark) ? kUtf8Mark.size() : kUtf16Mark.size();
            } else if (!rest.empty() &&
                       std::string_view("\0 \t\v\f", 5).find(rest[0]) != std::string_view::npos) {
                ++at;
            } else {
                break;
            }
        }
        if (at < bytes.size() && IsRecordKind(static_cast<unsigned char>(bytes[at]))) {
            ++count;
        }
        const std::size_t end = bytes.find_first_of("\r\n", at);
        at = end == std::string_view::npos ? bytes.size() : end + 1;
    }
    return count;
}

// The records of a text file's bytes, line by line. Empty and blank lines are passed over and a
// record may be led by blanks: nothing in the format ends a drawing there. A record line without
// "=" is left out; a line of another kind ends the reading, and the record lines from it on are
// counted for the caller to tell when no .CRS takes over.
//
// A file joined from texts of both kinds is read in the units of each part: a line that begins
// with the mark of the other kind (FF FE in bytes, the UTF-8 mark in UTF-16) begins a part of
// that kind. Neither mark can begin a line of the other kind's text.
inline TextReading ReadTextRecords(std::string_view bytes, LineDecoder decode, ElementSink& sink) {
    TextReading reading;
    for (std::string_view part = bytes; !part.empty();) {
        TextLines lines(part);
        const bool utf16 = lines.IsUtf16();
        const std::string_view otherMark = utf16 ? kUtf8Mark : kUtf16Mark;
        std::string_view next;
        std::string_view raw;
        while (lines.Next(raw)) {
            // Also over the rest of a file that is no text drawing: a large one must not hold
            // up a newer preview.
            if (sink.Stop()) {
                reading.stopped = true;
                return reading;
            }
            const std::string_view start = WithoutLead(raw, utf16);
            if (start.starts_with(otherMark)) {
                next = part.substr(static_cast<std::size_t>(start.data() - part.data()));
                break;
            }
            const std::u16string line = decode(start, utf16);
            if (line.empty()) {
                continue;
            }
            if (!IsRecordKind(line.front())) {
                reading.otherLine = true;
                // Only counted: the rest of a binary file need not be decoded.
                reading.recordsAfter = CountRecordLines(
                    bytes.substr(static_cast<std::size_t>(raw.data() - bytes.data())), sink,
                    reading.stopped);
                return reading;
            }
            reading.records = true;
            const std::size_t equals = line.find(u'=');
            if (equals == std::u16string::npos) {
                sink.LeftOut();
            } else {
                ReadTextRecord(line.front(), std::u16string_view(line).substr(equals + 1), sink);
            }
        }
        part = next;
    }
    return reading;
}

// ---- the YH pair ----

// .CRS: two bytes, then points of 20 bytes (x and y as float32, 12 bytes unused).
inline constexpr std::size_t kPointsAt = 2;
inline constexpr std::size_t kPointSize = 20;
// .DAT: records of 50 bytes, with the pairs at 26; one of more than six pairs is 1652 bytes
// long, with the pairs at 52.
inline constexpr std::size_t kValuesEnd = 26;
inline constexpr std::size_t kShortRecord = 50;
inline constexpr std::size_t kLongRecord = 1652;
inline constexpr std::size_t kLongPairsAt = 52;
inline constexpr std::uint16_t kShortRecordPairs = 6;

struct YhPoint {
    double x;
    double y;
};

namespace detail {

inline std::uint16_t U16At(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline double FloatAt(std::string_view bytes, std::size_t at) {
    const std::uint32_t bits = static_cast<std::uint32_t>(U16At(bytes, at)) |
                               static_cast<std::uint32_t>(U16At(bytes, at + 2)) << 16;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct YhRecord {
    std::uint16_t type;
    std::uint16_t count;
    double v[5];  // x, y, a, b, angle

    bool Straight() const { return type == 0 || (v[3] > 0.0 && v[4] > 0.0); }
};

// The elements of the record's whole pairs, `pairs` the bytes from its first pair on.
inline void ReadPairs(const YhRecord& record, std::string_view pairs, std::size_t count,
                      const std::vector<YhPoint>& points, ElementSink& sink) {
    const bool straight = record.Straight();
    // Lines join the points alone: only the round kind turns about the centre.
    const bool centreDrawable = straight || AllDrawable(record.v, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t first = U16At(pairs, 4 * i);
        const std::size_t second = U16At(pairs, 4 * i + 2);
        if (first >= points.size() || second >= points.size()) {
            sink.LeftOut();
            continue;
        }
        const YhPoint& p = points[first];
        const YhPoint& q = points[second];
        if (!centreDrawable || !AllDrawable({p.x, p.y, q.x, q.y})) {
            sink.LeftOut();
        } else if (straight) {
            sink.Line(p.x, p.y, q.x, q.y);
        } else {
            GiveArcByPoints(sink, record.v[0], record.v[1], p.x, p.y, q.x, q.y);
        }
    }
}

// A record without pairs: a line by its own values, or a circle.
inline void ReadOwnValues(const YhRecord& record, ElementSink& sink) {
    const double* v = record.v;
    if (record.Straight()) {
        if (AllDrawable(v, 4)) {
            sink.Line(v[0], v[1], v[2], v[3]);
        } else {
            sink.LeftOut();
        }
    } else if (AllDrawable(v, 3)) {
        GiveCircle(sink, v[0], v[1], v[2]);
    } else {
        sink.LeftOut();
    }
}

}  // namespace detail

// The points of a .CRS file's bytes, numbered from 0; a point cut short at the end is left out.
inline std::vector<YhPoint> ReadYhPoints(std::string_view crs, ElementSink& sink) {
    std::vector<YhPoint> points;
    if (crs.size() <= kPointsAt) {
        return points;
    }
    const std::string_view records = crs.substr(kPointsAt);
    points.reserve(records.size() / kPointSize);
    for (std::size_t at = 0; at + kPointSize <= records.size(); at += kPointSize) {
        points.push_back({SnapNearZero(detail::FloatAt(records, at)),
                          SnapNearZero(detail::FloatAt(records, at + 4))});
    }
    if (records.size() % kPointSize != 0) {
        sink.LeftOut();
    }
    return points;
}

// The elements of a YH .DAT file's bytes over the points of its .CRS. A record's pairs name
// points; one that names a point the .CRS does not hold is left out. A record cut short is
// left out once, after the elements of its pairs that came whole.
inline void ReadYhElements(std::string_view elements, const std::vector<YhPoint>& points,
                           ElementSink& sink) {
    for (std::size_t start = 0; start < elements.size();) {
        if (sink.Stop()) {
            return;
        }
        const std::string_view record = elements.substr(start);
        if (record.size() < kValuesEnd) {
            sink.LeftOut();
            return;
        }
        detail::YhRecord r{detail::U16At(record, 0), detail::U16At(record, 2), {}};
        for (std::size_t i = 0; i < 5; ++i) {
            r.v[i] = detail::FloatAt(record, 6 + 4 * i);
        }
        const bool isShort = r.count <= kShortRecordPairs;
        const std::size_t pairsAt = isShort ? kValuesEnd : kLongPairsAt;
        const std::size_t size = isShort ? kShortRecord : kLongRecord;
        if (r.count == 0) {
            detail::ReadOwnValues(r, sink);
        } else {
            // The record's size bounds its pairs, whatever the count says.
            const std::size_t count = std::min<std::size_t>(r.count, (size - pairsAt) / 4);
            const std::size_t whole =
                record.size() > pairsAt ? std::min(count, (record.size() - pairsAt) / 4) : 0;
            detail::ReadPairs(r, record.substr(std::min(pairsAt, record.size())), whole, points,
                              sink);
            if (whole < count) {
                sink.LeftOut();
            }
        }
        start += size;
    }
}

// The YH pair: the .CRS file's bytes, then the .DAT file's.
inline void ReadYhPair(std::string_view crs, std::string_view elements, ElementSink& sink) {
    if (sink.Stop()) {
        return;
    }
    ReadYhElements(elements, ReadYhPoints(crs, sink), sink);
}

}  // namespace wedm::dat
