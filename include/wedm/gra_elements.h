#pragma once
// PM-A95 drawings (.gra), one reading for the main program's open and for the preview: a numbered
// point table and element records that are lines between two of its points, or arcs and circles
// by centre, radius and angles. The caller hands the file's first bytes, at most kLongestFile.
//
// Layout, little-endian: u16 point count at 4, u16 element count at 6; from 28 the points (f64 x,
// f64 y, numbered from 1), then the elements: u16 first point, u16 second point, u16 kind (0
// line, 1 counter-clockwise arc, 2 clockwise arc), and for kinds 0 to 2 a body of 40 bytes (arcs:
// f64 centre x, centre y, two angles in degrees, start first for kind 1 and end first for kind
// 2, radius). A record of any other kind is its 6-byte head alone.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

#include "wedm/drawable.h"
#include "wedm/element_sink.h"

namespace wedm::gra {

inline constexpr std::size_t kHeaderSize = 28;
inline constexpr std::size_t kPointSize = 16;
inline constexpr std::size_t kHeadSize = 6;
inline constexpr std::size_t kBodySize = 40;
// The most a file's counts can ask for: what lies beyond is never read.
inline constexpr std::size_t kLongestFile =
    kHeaderSize + 65535 * kPointSize + 65535 * (kHeadSize + kBodySize);

namespace detail {

inline std::uint16_t U16At(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline double F64At(std::string_view bytes, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = bits << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return std::bit_cast<double>(bits);
}

struct Point {
    double x;
    double y;
};

// The arc of a kind 1 or 2 record whose numbers can be drawn: counter-clockwise from its start
// by less than one turn, however far apart the angles; angles a whole number of turns apart
// (30 and 390, 90 and 90) make a circle.
inline void ArcOrCircle(double cx, double cy, double startDegrees, double endDegrees, double radius,
                        ElementSink& sink) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const double start = startDegrees * std::numbers::pi / 180.0;
    const double end = endDegrees * std::numbers::pi / 180.0;
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep < 0.0) {
        sweep += kTwoPi;
    }
    if (sweep < 1e-5 || kTwoPi - sweep < 1e-5) {
        GiveCircle(sink, cx, cy, radius);
    } else {
        GiveArcByAngles(sink, cx, cy, radius, start, start + sweep);
    }
}

// Whether `elementCount` records from `at` on are lines and arcs that end the file exactly,
// every line between two of the first `pointCount` points: a layout the bytes confirm.
inline bool RecordsFillTheRest(std::string_view bytes, std::size_t at, std::size_t pointCount,
                               std::size_t elementCount) {
    if (at + elementCount * (kHeadSize + kBodySize) != bytes.size()) {
        return false;
    }
    for (std::size_t e = 0; e < elementCount; ++e, at += kHeadSize + kBodySize) {
        const std::uint16_t first = U16At(bytes, at);
        const std::uint16_t second = U16At(bytes, at + 2);
        const std::uint16_t kind = U16At(bytes, at + 4);
        if (kind > 2 || (kind == 0 && (first == 0 || second == 0 || first > pointCount ||
                                       second > pointCount))) {
            return false;
        }
    }
    return true;
}

// The number of points the file holds: its point count, or, where the bytes do not bear that
// count out, the one whose table the element records follow to the file's end.
inline std::size_t HeldPointCount(std::string_view bytes, std::size_t pointCount,
                                  std::size_t elementCount) {
    if (RecordsFillTheRest(bytes, kHeaderSize + kPointSize * pointCount, pointCount,
                           elementCount)) {
        return pointCount;
    }
    const std::size_t records = elementCount * (kHeadSize + kBodySize);
    if (bytes.size() < kHeaderSize + records ||
        (bytes.size() - kHeaderSize - records) % kPointSize != 0) {
        return pointCount;
    }
    const std::size_t held = (bytes.size() - kHeaderSize - records) / kPointSize;
    return RecordsFillTheRest(bytes, kHeaderSize + kPointSize * held, held, elementCount)
               ? held
               : pointCount;
}

// The records after those the element count names, from `at`: each that would make an element
// is one the count leaves out. A line of point 0 closes the list there as it would within the
// count, and bytes short of a whole record are no record.
inline void LeaveOutRecordsBeyondCount(std::string_view bytes, std::size_t at, ElementSink& sink) {
    while (at + kHeadSize + kBodySize <= bytes.size() && !sink.Stop()) {
        const std::uint16_t kind = U16At(bytes, at + 4);
        if (kind > 2) {
            at += kHeadSize;
            continue;
        }
        if (kind == 0 && (U16At(bytes, at) == 0 || U16At(bytes, at + 2) == 0)) {
            return;
        }
        sink.LeftOut();
        at += kHeadSize + kBodySize;
    }
}

}  // namespace detail

// Reads the elements of a PM-A95 file into `sink`. What the format itself ends or leaves out
// passes in silence: the point number 0 in a line closes the element list and records of another
// kind are skipped. Left out are: a line that names a point the file does not hold, an element
// whose numbers cannot be drawn, a circle or arc of no radius, a point or record cut short at the
// end of the file, and counts the file does not bear out (points read where the records say
// they lie, once; records the file ends before, once; each whole record after those counted).
// False, with nothing read, when the bytes do not even hold the counts.
inline bool ReadGraElements(std::string_view bytes, ElementSink& sink) {
    if (bytes.size() < 8) {
        return false;
    }
    bytes = bytes.substr(0, std::min(bytes.size(), kLongestFile));
    const std::uint16_t elementCount = detail::U16At(bytes, 6);
    const std::size_t pointCount =
        detail::HeldPointCount(bytes, detail::U16At(bytes, 4), elementCount);
    if (pointCount != detail::U16At(bytes, 4)) {
        sink.LeftOut();
    }
    const std::size_t pointsEnd = kHeaderSize + kPointSize * pointCount;
    std::vector<detail::Point> points;
    // The count is only a claim: the bytes bound what is kept.
    const std::size_t held =
        bytes.size() > kHeaderSize ? (std::min(bytes.size(), pointsEnd) - kHeaderSize) : 0;
    points.reserve(held / kPointSize);
    for (std::size_t at = kHeaderSize; at + kPointSize <= kHeaderSize + held; at += kPointSize) {
        points.push_back(
            {SnapNearZero(detail::F64At(bytes, at)), SnapNearZero(detail::F64At(bytes, at + 8))});
    }
    if (held % kPointSize != 0) {
        // The file ends inside its point table: told once, as a record cut short.
        sink.LeftOut();
        return true;
    }
    std::size_t at = pointsEnd;
    for (std::uint16_t e = 0; e < elementCount; ++e) {
        if (sink.Stop()) {
            return true;
        }
        if (at >= bytes.size()) {
            // The count says more records than the file holds.
            sink.LeftOut();
            return true;
        }
        if (at + kHeadSize > bytes.size()) {
            sink.LeftOut();
            return true;
        }
        const std::uint16_t first = detail::U16At(bytes, at);
        const std::uint16_t second = detail::U16At(bytes, at + 2);
        const std::uint16_t kind = detail::U16At(bytes, at + 4);
        const std::size_t body = at + kHeadSize;
        if (kind > 2) {
            at = body;
            continue;
        }
        if (kind == 0 && (first == 0 || second == 0)) {
            return true;
        }
        if (body + kBodySize > bytes.size()) {
            sink.LeftOut();
            return true;
        }
        at = body + kBodySize;
        if (kind == 0) {
            if (first > points.size() || second > points.size()) {
                sink.LeftOut();
                continue;
            }
            const detail::Point& a = points[first - 1];
            const detail::Point& b = points[second - 1];
            if (AllDrawable({a.x, a.y, b.x, b.y})) {
                sink.Line(a.x, a.y, b.x, b.y);
            } else {
                sink.LeftOut();
            }
            continue;
        }
        double v[5];
        for (std::size_t k = 0; k < 5; ++k) {
            v[k] = detail::F64At(bytes, body + 8 * k);
        }
        if (!AllDrawable(v, 5)) {
            sink.LeftOut();
            continue;
        }
        const bool counterClockwise = kind == 1;
        detail::ArcOrCircle(v[0], v[1], counterClockwise ? v[2] : v[3],
                            counterClockwise ? v[3] : v[2], v[4], sink);
    }
    detail::LeaveOutRecordsBeyondCount(bytes, at, sink);
    return true;
}

}  // namespace wedm::gra
