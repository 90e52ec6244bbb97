// Preview of PM-A95 drawings: lines between numbered points and arcs by centre, angles
// and radius.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Pikmor/binary_fields.h"
#include "Pikmor/readers.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "wedm/drawable.h"

namespace pikmor {

namespace {

constexpr std::int64_t kPointsStart = 28;
constexpr std::size_t kHeadSize = 6;
constexpr std::size_t kBodySize = 40;

using binary::DoubleAt;
using binary::U16At;

}  // namespace

void ReadGraFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    wedm::FileReader file;
    std::uint8_t counts[4];
    if (!file.Open(wedm::Utf16ToUtf8(path)) || !file.Seek(4) ||
        !file.ReadExact(counts, sizeof counts) || !file.Seek(kPointsStart)) {
        return;
    }
    const std::uint16_t pointCount = U16At(counts);
    const std::uint16_t elementCount = U16At(counts + 2);
    std::vector<CDot> points;
    std::uint8_t record[kHeadSize + kBodySize];
    for (std::uint16_t i = 0; i < pointCount && !stop(); ++i) {
        if (!file.ReadExact(record, 16)) {
            break;
        }
        points.push_back({binary::PointCoordinate(DoubleAt(record)),
                          binary::PointCoordinate(DoubleAt(record + 8))});
    }
    file.Seek(kPointsStart + 16 * static_cast<std::int64_t>(pointCount));
    for (std::uint16_t i = 0; i < elementCount && !stop(); ++i) {
        if (!file.ReadExact(record, kHeadSize)) {
            break;
        }
        const std::uint16_t first = U16At(record);
        const std::uint16_t second = U16At(record + 2);
        const std::uint16_t kind = U16At(record + 4);
        if (kind == 0) {
            if (first == 0 || second == 0) {
                break;
            }
            file.Seek(file.Tell() + static_cast<std::int64_t>(kBodySize));
            // A line of a file without points has nothing to join.
            if (points.empty()) {
                continue;
            }
            const CDot& a = points[std::min<std::size_t>(first, points.size()) - 1];
            const CDot& b = points[std::min<std::size_t>(second, points.size()) - 1];
            if (wedm::AllDrawable({a.x, a.y, b.x, b.y})) {
                AddLine(model.lines, a.x, a.y, b.x, b.y);
            }
        } else if (kind == 1 || kind == 2) {
            if (!file.ReadExact(record + kHeadSize, kBodySize)) {
                break;
            }
            double v[5];
            for (int k = 0; k < 5; ++k) {
                v[k] = DoubleAt(record + kHeadSize + 8 * k);
            }
            if (!wedm::AllDrawable(v, 5)) {
                continue;
            }
            double start = (kind == 1 ? v[2] : v[3]) * kPi / 180.0;
            double end = (kind == 1 ? v[3] : v[2]) * kPi / 180.0;
            if (start > end) {
                end += kTwoPi;
            }
            AddArcByAngles(model.arcs, v[0], v[1], v[4], start, end);
        }
    }
}

}  // namespace pikmor
