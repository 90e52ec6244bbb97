// The geometry stage of a DXF import: element values from entity records,
// worked out away from the drawing, with the same factories' arithmetic.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "JQ/model/curve_fitting.h"
#include "JQ/model/dxf_entities.h"
#include "JQ/model/dxf_reader.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "wedm/drawable.h"
#include "wedm/dxf_curves.h"
#include "wedm/dxf_entity_elements.h"
#include "wedm/dxf_values.h"
#include "wedm/fit_point_spline.h"

namespace jq {

namespace {

// Collects what the factories make of one entity of a batch: the plain entities' elements as the
// shared rules give them, and the lines and arcs a curve is fitted with; whether the entity was
// refused.
class BatchSink final : public ElementSink, public wedm::ElementSink {
  public:
    BatchSink(DxfBatch& batch, DxfBuilt& built, std::int32_t step)
        : batch_(batch), built_(built), step_(step) {}

    void Point(double x, double y) override {
        CDot dot;
        MakeDot(x, y, step_, dot);
        batch_.elements.emplace_back(dot);
    }
    void Line(double x1, double y1, double x2, double y2) override {
        AddLine(step_, x2, y2, x1, y1);
    }
    void Circle(double cx, double cy, double r) override {
        CCircle circle;
        if (MakeCircle(step_, r, cx, cy, circle)) {
            batch_.elements.emplace_back(circle);
        } else {
            built_.refused = true;
        }
    }
    void ArcByAngles(double cx, double cy, double r, double a1, double a2) override {
        CArc arc;
        CCircle circle;
        switch (MakeArcByAngles(step_, r, a1, a2, cx, cy, arc, circle)) {
            case ArcOrCircle::kArc:
                batch_.elements.emplace_back(arc);
                break;
            case ArcOrCircle::kCircle:
                batch_.elements.emplace_back(circle);
                break;
            case ArcOrCircle::kNothing:
                built_.refused = true;
                break;
        }
    }
    void ArcByPoints(double cx, double cy, double sx, double sy, double ex, double ey) override {
        AddArc(step_, sx, sy, ex, ey, cx, cy);
    }
    void LeftOut() override { built_.refused = true; }

    // Lines and arcs too small to draw are the factories' refusal, not the reader's.
    void AddLine(std::int32_t step, double x2, double y2, double x1, double y1) override {
        CLine line;
        if (MakeLine(step, x2, y2, x1, y1, line)) {
            batch_.elements.emplace_back(line);
        }
    }
    void AddArc(std::int32_t step, double sx, double sy, double ex, double ey, double cx,
                double cy) override {
        CArc arc;
        if (MakeArcByPoints(step, sx, sy, ex, ey, cx, cy, arc)) {
            batch_.elements.emplace_back(arc);
        }
    }
    void MarkModified() override { built_.marksModified = true; }

  private:
    DxfBatch& batch_;
    DxfBuilt& built_;
    std::int32_t step_;
};

// One polyline segment from (x[0], y[0]) to (x[1], y[1]); false when its arc cannot be had
// (a bulge so large that the centre runs off beyond what a drawing holds).
bool AddBulgeSegment(ElementSink& sink, const double x[2], const double y[2], std::int32_t step,
                     double bulge, double extrusionZ) {
    if (std::fabs(bulge) < 1e-6) {
        sink.AddLine(step, x[1], y[1], x[0], y[0]);
        return true;
    }
    wedm::dxf::BulgeArc arc{};
    if (!wedm::dxf::BulgeArcOf(x[0], y[0], x[1], y[1], bulge, extrusionZ, arc)) {
        return false;
    }
    sink.AddArc(step, arc.sx, arc.sy, arc.ex, arc.ey, arc.cx, arc.cy);
    return true;
}

}  // namespace

namespace {

// The order-k basis functions that are not zero on the span, built up from
// order 1 in one triangle instead of the exponential recursion.
void SpanBasis(int order, std::size_t span, double t, const double* knots, double* basis) {
    const int p = order - 1;
    double left[kMaxSplineDegree + 1] = {};
    double right[kMaxSplineDegree + 1] = {};
    basis[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double temp = denominator == 0.0 ? 0.0 : basis[r] / denominator;
            basis[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        basis[j] = saved;
    }
}

double Combine(int order, std::size_t span, const double* basis, const double* values) {
    double sum = 0.0;
    for (int r = 0; r < order; ++r) {
        sum += values[span - static_cast<std::size_t>(order - 1) + r] * basis[r];
    }
    return sum;
}

// The sample walk of one knot vector: for each sample its span and its
// `order` basis values, kept for the next spline with the same knots.
struct SplineBasisTable {
    std::vector<double> knots;
    std::size_t order = 0;
    std::size_t lastSpan = 0;
    bool valid = false;
    std::vector<std::size_t> spans;
    std::vector<double> basis;

    std::size_t divisions = 0;

    bool Matches(const std::vector<double>& other, std::size_t k, std::size_t last,
                 std::size_t perInterval) const {
        // Bitwise, so signed zeros and NaNs count as the values they are.
        return valid && order == k && lastSpan == last && divisions == perInterval &&
               knots.size() == other.size() &&
               std::memcmp(knots.data(), other.data(), other.size() * sizeof(double)) == 0;
    }

    void Fill(const std::vector<double>& source, std::size_t k, std::size_t last,
              std::size_t divisions) {
        knots = source;
        order = k;
        lastSpan = last;
        valid = true;
        this->divisions = divisions;
        spans.clear();
        basis.clear();
        const int p = static_cast<int>(k);
        for (std::size_t i = 0; i <= last; ++i) {
            if (!(knots[i] < knots[i + 1])) {
                continue;
            }
            // Intervals before the curve's own (an unclamped spline's first ones) are no part
            // of it.
            if (i < k - 1) {
                continue;
            }
            const double h = (knots[i + 1] - knots[i]) / static_cast<double>(divisions);
            for (std::size_t j = 0; j < divisions; ++j) {
                const double t = knots[i] + static_cast<double>(j) * h;
                if (!(t < knots[i + 1])) {
                    break;
                }
                double values[kMaxSplineDegree + 1];
                SpanBasis(p, i, t, knots.data(), values);
                spans.push_back(i);
                basis.insert(basis.end(), values, values + k);
            }
        }
    }
};

// Samples of a curve piece of about `length`: 50, or more on long pieces, so that neighbouring
// samples stay close enough for the fitter's check of the curve between them; at most `budget`.
std::size_t SampleDivisions(double length, double tolerance, std::size_t budget) {
    const double spacing = 100.0 * tolerance;
    const double wanted = std::ceil(length / spacing);
    const std::size_t divisions = std::isfinite(wanted) && wanted > 50.0
                                      ? static_cast<std::size_t>(std::min(wanted, 1e6))
                                      : 50;
    return std::clamp<std::size_t>(divisions, 1, std::max<std::size_t>(budget, 1));
}

SplineBasisTable& LocalBasisTable() {
    thread_local SplineBasisTable table;
    return table;
}

// False when the axes make no ellipse a drawing holds.
bool BuildEllipse(BatchSink& sink, const double* v, std::int32_t step, double tolerance) {
    wedm::dxf::EllipseArc e{};
    if (!wedm::dxf::EllipseOf(v, e)) {
        return false;
    }
    ApproximateEllipse(sink, tolerance, e.a, e.b, step, e.t1, e.t2, e.cx, e.cy, e.axisAngle);
    return true;
}

// False when the curve leaves what a drawing holds.
bool BuildSpline(BatchSink& sink, const wedm::dxf::Entity& entity, const double* v,
                 std::int32_t step, double tolerance) {
    thread_local std::vector<double> knots;
    thread_local std::vector<ChainPoint> chain;
    knots.assign(v, v + entity.knotCount);
    chain.clear();
    const double* controlX = v + entity.knotCount;
    const double* controlY = controlX + entity.controlCount;
    const std::size_t n = entity.controlCount;
    const std::size_t k = static_cast<std::size_t>(entity.degree) + 1;
    const std::size_t lastSpan = std::min(n - 1, knots.size() - k);
    std::size_t intervals = 0;
    for (std::size_t i = k - 1; i <= lastSpan; ++i) {
        intervals += knots[i] < knots[i + 1] ? 1 : 0;
    }
    double polygon = 0.0;  // the control polygon is never shorter than the curve
    for (std::size_t i = 0; i + 1 < n; ++i) {
        polygon += std::hypot(controlX[i + 1] - controlX[i], controlY[i + 1] - controlY[i]);
    }
    const std::size_t divisions =
        SampleDivisions(polygon / static_cast<double>(std::max<std::size_t>(intervals, 1)),
                        tolerance, kMaxSplineSamples / std::max<std::size_t>(intervals, 1));
    const int order = static_cast<int>(k);
    // A rational spline: the weighted points, divided by the weighted sum of the basis.
    thread_local std::vector<double> weighted;
    const double* weights = entity.rational ? controlY + n : nullptr;
    if (weights != nullptr) {
        weighted.resize(2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            weighted[i] = weights[i] * controlX[i];
            weighted[n + i] = weights[i] * controlY[i];
        }
    }
    const auto point = [&](std::size_t span, const double* basis) {
        if (weights == nullptr) {
            return ChainPoint{Combine(order, span, basis, controlX),
                              Combine(order, span, basis, controlY)};
        }
        const double w = Combine(order, span, basis, weights);
        return ChainPoint{Combine(order, span, basis, weighted.data()) / w,
                          Combine(order, span, basis, weighted.data() + n) / w};
    };
    // The samples' spans and basis values depend on the knots alone, and
    // drawings repeat the same knot vector spline after spline.
    SplineBasisTable& table = LocalBasisTable();
    if (!table.Matches(knots, k, lastSpan, divisions)) {
        table.Fill(knots, k, lastSpan, divisions);
    }
    chain.reserve(table.spans.size() + 1);
    for (std::size_t sample = 0; sample < table.spans.size(); ++sample) {
        // One basis serves both coordinates.
        const std::size_t i = table.spans[sample];
        const ChainPoint p = point(i, table.basis.data() + sample * k);
        const ChainPoint snapped = {wedm::SnapNearZero(p.x), wedm::SnapNearZero(p.y)};
        // The samples of a span a rounding step long all fall on one point: one of them is
        // enough for the fitter, which takes its directions from neighbouring samples.
        if (chain.empty() || snapped.x != chain.back().x || snapped.y != chain.back().y) {
            chain.push_back(snapped);
        }
    }
    if (chain.empty()) {
        return true;
    }
    // The walk samples each interval from its start, so the curve's own end, at the end of the
    // last interval sampled, comes last: a clamped spline then ends on its last control point.
    const std::size_t lastSampled = table.spans.back();
    double endBasis[kMaxSplineDegree + 1];
    SpanBasis(order, lastSampled, knots[lastSampled + 1], knots.data(), endBasis);
    const ChainPoint end = point(lastSampled, endBasis);
    const ChainPoint snappedEnd = {wedm::SnapNearZero(end.x), wedm::SnapNearZero(end.y)};
    if (snappedEnd.x != chain.back().x || snappedEnd.y != chain.back().y) {
        chain.push_back(snappedEnd);
    }
    for (const ChainPoint& p : chain) {
        if (!wedm::AllDrawable({p.x, p.y})) {
            return false;
        }
    }
    sink.MarkModified();
    wedm::dxf::CloseSplineSamples(entity, chain);
    FitPointChain(sink, tolerance, chain, step);
    return true;
}

// Samples of one span of a fit-point spline: close enough that the circle through three
// neighbouring samples follows the curve well within the tolerance (as the fitter's check of
// the curve between samples takes it) and that the curve turns little between two of them.
std::size_t FitSpanDivisions(const wedm::dxf::FitPointSpline& spline, std::size_t span,
                             double tolerance) {
    const double length = spline.Length(span);
    double spacing = 100.0 * tolerance;
    const double jerk = spline.Jerk(span);
    if (jerk > 0.0) {
        spacing = std::min(spacing, std::cbrt(tolerance / jerk));
    }
    const double curvature = spline.Bend(span);
    if (curvature > 0.0) {
        // About six degrees of turn between samples.
        spacing = std::min(spacing, 0.1 / curvature);
    }
    const double wanted = std::ceil(length / spacing);
    return std::isfinite(wanted) && wanted > 1.0 ? static_cast<std::size_t>(std::min(wanted, 1e6))
                                                 : 1;
}

// A spline given by the points it passes through, as drawing programs draw it
// (wedm/fit_point_spline.h), sampled and fitted as the control-point splines are.
void BuildFitPointSpline(BatchSink& sink, const wedm::dxf::Entity& entity, const double* v,
                         std::int32_t step, double tolerance) {
    thread_local wedm::dxf::FitPointSpline spline;
    thread_local std::vector<std::size_t> divisions;
    thread_local std::vector<ChainPoint> chain;
    const std::size_t count = entity.controlCount;
    if (!spline.Build(v, v + count, count, wedm::dxf::FitTangentsOf(entity, v),
                      (entity.flags & 1) != 0)) {
        return;
    }
    const std::size_t spans = spline.Spans();
    divisions.resize(spans);
    std::size_t total = 0;
    for (std::size_t i = 0; i < spans; ++i) {
        divisions[i] = FitSpanDivisions(spline, i, tolerance);
        total += divisions[i];
    }
    // A curve of absurd size gets fewer samples rather than stalling the import.
    if (total > kMaxSplineSamples) {
        const double scale = static_cast<double>(kMaxSplineSamples) / static_cast<double>(total);
        for (std::size_t& d : divisions) {
            d = std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(d) * scale));
        }
    }
    chain.clear();
    for (std::size_t i = 0; i < spans; ++i) {
        for (std::size_t j = 0; j < divisions[i]; ++j) {
            const double u = static_cast<double>(j) / static_cast<double>(divisions[i]);
            const wedm::dxf::SplinePoint p = spline.At(i, u);
            chain.push_back({p.x, p.y});
        }
    }
    chain.push_back({spline.Points().back().x, spline.Points().back().y});
    sink.MarkModified();
    FitPointChain(sink, tolerance, chain, step);
}

void BuildEntity(DxfBatch& batch, const wedm::dxf::Entity& entity, DxfBuilt& built,
                 std::int32_t step, double tolerance) {
    const double* v = batch.read.Numbers(entity);
    BatchSink sink(batch, built, step);
    if (wedm::dxf::IsPlainKind(entity.kind)) {
        wedm::dxf::DrawPlainEntity(entity, v, sink);
    } else if (entity.kind == 'C') {
        built.refused = !BuildEllipse(sink, v, step, tolerance);
    } else if (entity.kind == 'J' && entity.fitPoints) {
        BuildFitPointSpline(sink, entity, v, step, tolerance);
    } else if (entity.kind == 'J') {
        built.refused = !BuildSpline(sink, entity, v, step, tolerance);
    }
}

}  // namespace

void BuildDxfElements(DxfBatch& batch, std::int32_t step, double tolerance) {
    if (dxfBuildFault) {
        dxfBuildFault();
    }
    batch.built.assign(batch.read.entities.size(), DxfBuilt{});
    for (std::size_t e = 0; e < batch.read.entities.size(); ++e) {
        const wedm::dxf::Entity& entity = batch.read.entities[e];
        DxfBuilt& built = batch.built[e];
        built.firstElement = static_cast<std::uint32_t>(batch.elements.size());
        if (entity.build) {
            BuildEntity(batch, entity, built, step, tolerance);
        }
        if (built.refused) {
            batch.elements.erase(batch.elements.begin() + built.firstElement, batch.elements.end());
            built.marksModified = false;
        }
        built.elementCount = static_cast<std::uint32_t>(batch.elements.size()) - built.firstElement;
    }
}

void CLayer::AddBulgeArc(const double x[2], const double y[2], std::int32_t step, double bulge,
                         double extrusionZ) {
    LayerSink sink(*this);
    AddBulgeSegment(sink, x, y, step, bulge, extrusionZ);
}

}  // namespace jq
