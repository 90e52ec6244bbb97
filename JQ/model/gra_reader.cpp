// PM-A95 drawings: a numbered point table and element records that are lines
// between two of its points, or arcs and circles by centre, radius and angles.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "platform/file_io.h"

namespace jq {

namespace {

using namespace import_support;

constexpr std::int64_t kHeaderSize = 28;
constexpr std::int64_t kPointSize = 16;
constexpr std::size_t kElementHeadSize = 6;
constexpr std::size_t kElementBodySize = 40;

enum ElementKind : std::uint16_t { kLine = 0, kCounterClockwise = 1, kClockwise = 2 };

struct Point {
    double x;
    double y;
};

std::vector<Point> ReadPoints(wedm::FileReader& in, std::uint16_t count) {
    std::vector<Point> points;
    // The count is only a claim: the file's size bounds what is kept.
    const std::int64_t room = std::max<std::int64_t>(0, (in.Size() - kHeaderSize) / kPointSize);
    points.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, room)));
    std::uint8_t record[kPointSize];
    for (std::uint16_t i = 0; i < count && in.ReadExact(record, sizeof record); ++i) {
        points.push_back(
            {SnapNearZero(GetFloat64Le(record)), SnapNearZero(GetFloat64Le(record + 8))});
    }
    return points;
}

// False when the record's numbers cannot be drawn; a degenerate arc is the factories' refusal.
bool AddArcOrCircle(CLayer& layer, const std::uint8_t* body, std::uint16_t kind,
                    std::int32_t step) {
    const double cx = GetFloat64Le(body);
    const double cy = GetFloat64Le(body + 8);
    const double first = GetFloat64Le(body + 16);
    const double second = GetFloat64Le(body + 24);
    const double radius = GetFloat64Le(body + 32);
    if (!Usable(cx) || !Usable(cy) || !Usable(first) || !Usable(second) || !Usable(radius)) {
        return false;
    }
    double start = (kind == kCounterClockwise ? first : second) * kPi / 180.0;
    double end = (kind == kCounterClockwise ? second : first) * kPi / 180.0;
    if (start > end) {
        end += kTwoPi;
    }
    if (std::fabs(std::fmod(start, kTwoPi) - std::fmod(end, kTwoPi)) < 1e-5) {
        NewCircle(step, radius, layer.circles, cx, cy);
        return true;
    }
    // Counter-clockwise by less than one turn, however far apart the angles.
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep < 0.0) {
        sweep += kTwoPi;
    }
    NewArcByAngles(step, radius, start, start + sweep, layer.arcs, cx, cy);
    return true;
}

bool UsablePoint(const Point& p) {
    return Usable(p.x) && Usable(p.y);
}

}  // namespace

int CLayer::ReadGraFile(const std::u16string& path, std::int32_t step, std::u16string* why) {
    SetWhy(why, u"");
    wedm::FileReader in;
    if (!in.Open(FsPath(path))) {
        SetWhy(why, kCannotOpen);
        return 0;
    }
    std::uint8_t counts[8];
    if (!in.ReadExact(counts, sizeof counts)) {
        SetWhy(why, kNotReadable);
        return 0;
    }
    const std::uint16_t pointCount = GetU16Le(counts + 4);
    const std::uint16_t elementCount = GetU16Le(counts + 6);
    in.Seek(kHeaderSize);
    const std::vector<Point> points = ReadPoints(in, pointCount);
    if (!in.Seek(kHeaderSize + kPointSize * pointCount)) {
        return 1;
    }
    std::uint8_t head[kElementHeadSize];
    std::uint8_t body[kElementBodySize];
    // Elements whose numbers cannot be drawn, told once after the read.
    std::size_t undrawable = 0;
    for (std::uint16_t e = 0; e < elementCount && in.ReadExact(head, sizeof head); ++e) {
        const std::uint16_t kind = GetU16Le(head + 4);
        if (kind == kCounterClockwise || kind == kClockwise) {
            if (!in.ReadExact(body, sizeof body)) {
                break;
            }
            undrawable += AddArcOrCircle(*this, body, kind, step) ? 0 : 1;
        } else if (kind == kLine) {
            const std::uint16_t first = GetU16Le(head);
            const std::uint16_t second = GetU16Le(head + 2);
            // Point number 0 closes the element list.
            if (first == 0 || second == 0 || points.empty()) {
                break;
            }
            const Point& a = points[std::min<std::size_t>(first, points.size()) - 1];
            const Point& b = points[std::min<std::size_t>(second, points.size()) - 1];
            if (UsablePoint(a) && UsablePoint(b)) {
                NewLine(step, b.x, b.y, lines, a.x, a.y);
            } else {
                ++undrawable;
            }
            if (!in.Seek(in.Tell() + static_cast<std::int64_t>(kElementBodySize))) {
                break;
            }
        }
    }
    TellElementsLeftOut(undrawable);
    return 1;
}

}  // namespace jq
