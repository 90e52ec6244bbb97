// Measuring and fitting a preview.

#include "Pikmor/preview_model.h"

#include "Pikmor/parallel_parts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "wedm/number_text.h"

namespace pikmor {

// The starting extents (1e10, -1e10) lose to the first element read, so a part with no elements
// keeps them.
Extents MeasurePart(const CLine* lines, std::size_t lineCount, const CArc* arcs,
                    std::size_t arcCount, const StopRequest& stop) {
    Extents e;
    ExtendExtents(e, lines, lineCount, arcs, arcCount, stop);
    return e;
}

void ExtendExtents(Extents& e, const CLine* lines, std::size_t lineCount, const CArc* arcs,
                   std::size_t arcCount, const StopRequest& stop) {
    // Stop is asked before each element; a stopped measure returns what was covered so far.
    for (std::size_t i = 0; i < lineCount && !stop(); ++i) {
        const CLine& line = lines[i];
        e.minX = std::min({e.minX, line.x1, line.x2});
        e.minY = std::min({e.minY, line.y1, line.y2});
        e.maxX = std::max({e.maxX, line.x1, line.x2});
        e.maxY = std::max({e.maxY, line.y1, line.y2});
        // Drawing coordinates lie far below where the plain root would overflow.
        const double dx = line.x2 - line.x1;
        const double dy = line.y2 - line.y1;
        e.total += std::sqrt(dx * dx + dy * dy);
    }
    for (std::size_t i = 0; i < arcCount && !stop(); ++i) {
        const CArc& arc = arcs[i];
        ExtendBoundsByArc(arc, e.minX, e.minY, e.maxX, e.maxY);
        // A1 near 0 and a2 within 1e-6 of a whole turn count as a full circle. Otherwise both
        // angles are reduced by fmod and the end gains a turn when it falls below the start. For
        // example, a1 = 4.712 and a2 = 1.571 give t = 7.854, a sweep of pi.
        if (std::fabs(arc.a1) < 1e-6 && std::fabs(arc.a2) > 6.283184307179586) {
            e.total += arc.r * kTwoPi;
        } else {
            const double s = std::fmod(arc.a1, kTwoPi);
            double t = std::fmod(arc.a2, kTwoPi);
            if (s > t) {
                t += kTwoPi;
            }
            e.total += (t - s) * arc.r;
        }
    }
}

// Parts are joined by min, max and sum. When there are no parts, or all parts are empty, min and
// max both become -1e10, and FitExtents treats that as a drawing of no size.
Extents JoinParts(const std::vector<Extents>& parts) {
    Extents e;
    for (const Extents& part : parts) {
        e.minX = std::min(e.minX, part.minX);
        e.minY = std::min(e.minY, part.minY);
        e.maxX = std::max(e.maxX, part.maxX);
        e.maxY = std::max(e.maxY, part.maxY);
        e.total += part.total;
    }
    if (e.total < 1e-6) {
        e.minX = e.maxX;
        e.minY = e.maxY;
    }
    return e;
}

Extents Measure(const PreviewModel& model, const StopRequest& stop, unsigned threads) {
    // Below this many elements one thread is quicker than starting more.
    constexpr std::size_t kElementsPerThread = 100000;
    const std::size_t lines = model.lines.size();
    const std::size_t arcs = model.arcs.size();
    // Each 100000 elements earn one part, from one up to `threads`. For example, 250000 elements
    // on 4 threads give 2 parts.
    const std::size_t parts =
        std::clamp<std::size_t>((lines + arcs) / kElementsPerThread, 1, std::max(threads, 1u));
    // Each part writes only its own slot, and the slots are joined after RunInParts returns.
    std::vector<Extents> partial(parts);
    // Part p takes lines [lines*p/parts, lines*(p+1)/parts), and its arcs likewise, so the parts
    // cover every element once. With 5 lines in 2 parts that is [0,2) and [2,5).
    auto measurePart = [&](std::size_t p) {
        const std::size_t line = lines * p / parts;
        const std::size_t arc = arcs * p / parts;
        partial[p] = MeasurePart(model.lines.data() + line, lines * (p + 1) / parts - line,
                                 model.arcs.data() + arc, arcs * (p + 1) / parts - arc, stop);
    };
    RunInParts(parts, measurePart);
    return JoinParts(partial);
}

Fit FitExtents(const Extents& e, int width, int height) {
    const double dx = e.maxX - e.minX;
    const double dy = e.maxY - e.minY;
    Fit fit;
    if (!(dx > 0.0) && !(dy > 0.0)) {
        fit.xOrigin = e.minX - width * 0.5;
        fit.yOrigin = e.minY - height * 0.5;
        return fit;
    }
    // The smaller scale wins. Its axis gets a 5-pixel margin (5/scale in world units), and the
    // other axis is centred. For example, width 110, height 60, dx 100 and dy 10 give scale 1,
    // xOrigin minX-5 and yOrigin minY-25.
    const double sx = (width - 10) / dx;
    const double sy = (height - 10) / dy;
    if (sx < sy) {
        fit.scale = sx;
        fit.xOrigin = e.minX - 5 / sx;
        fit.yOrigin = e.minY - (height - dy * sx) * 0.5 / sx;
    } else {
        fit.scale = sy;
        fit.xOrigin = e.minX - (width - dx * sy) * 0.5 / sy;
        fit.yOrigin = e.minY - 5 / sy;
    }
    return fit;
}

namespace {

std::u16string TwoDecimals(double value) {
    const std::u16string text = wedm::FixedText16(value, 2);
    // Empty formatted text shows as "0.00".
    return text.empty() ? u"0.00" : text;
}

}  // namespace

std::u16string SizeText(const Extents& e) {
    return TwoDecimals(e.maxX - e.minX) + u"*" + TwoDecimals(e.maxY - e.minY);
}

std::u16string LengthText(const Extents& e) {
    return TwoDecimals(e.total);
}

std::u16string StatusText(const std::u16string& sizeText, const std::u16string& lengthText) {
    return u" 尺寸:" + sizeText + u";总长:" + lengthText;
}

void RefuseFile(PreviewModel& model, std::u16string refusal) {
    // A fresh model keeps only the title and file type, so lists, counts, texts and any measure
    // are dropped.
    PreviewModel refused;
    refused.title = std::move(model.title);
    refused.fileType = model.fileType;
    refused.refusal = std::move(refusal);
    model = std::move(refused);
}

}  // namespace pikmor
