// Preview of DXF drawings: LINE, CIRCLE, ARC, ELLIPSE, LWPOLYLINE, POLYLINE with its
// VERTEX records, and SPLINE of the ENTITIES section. Lighter than the import: no layers
// and no text. A large file is cut into pieces at entity starts, read by several threads
// at once, and the pieces' elements joined in file order, as one reader would have made
// them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "Pikmor/dxf_tokens.h"
#include "Pikmor/parallel_parts.h"
#include "Pikmor/readers.h"
#include "platform/processors.h"
#include "platform/text_codec.h"
#include "wedm/ascii_case.h"
#include "wedm/dxf_values.h"
#include "wedm/fit_point_spline.h"

namespace pikmor {

namespace {

constexpr std::int32_t k8 = PackGroupCode("8");
constexpr std::int32_t k10 = PackGroupCode("10");
constexpr std::int32_t k20 = PackGroupCode("20");
constexpr std::int32_t k11 = PackGroupCode("11");
constexpr std::int32_t k21 = PackGroupCode("21");
constexpr std::int32_t k12 = PackGroupCode("12");
constexpr std::int32_t k22 = PackGroupCode("22");
constexpr std::int32_t k13 = PackGroupCode("13");
constexpr std::int32_t k23 = PackGroupCode("23");
constexpr std::int32_t k40 = PackGroupCode("40");
constexpr std::int32_t k41 = PackGroupCode("41");
constexpr std::int32_t k42 = PackGroupCode("42");
constexpr std::int32_t k50 = PackGroupCode("50");
constexpr std::int32_t k51 = PackGroupCode("51");
constexpr std::int32_t k70 = PackGroupCode("70");
constexpr std::int32_t k71 = PackGroupCode("71");
constexpr std::int32_t k73 = PackGroupCode("73");
// "0" as a group code where it does not end the entity.
constexpr std::int32_t kZeroCode = '0';

constexpr std::size_t kMaxKnots = 990;
constexpr std::size_t kMaxControlPoints = 970;
constexpr int kSamplesPerSpan = 50;
constexpr int kMaxSplineDegree = 25;

// A value that is wholly a number, as the import reads it; false, leaving `out` as it was,
// for anything else and for a number beyond 1e9: no drawing is that large. An entity with
// such a value is left out, as the import leaves it out, never drawn from half a number.
bool ParseReal(std::string_view value, double& out) {
    double parsed = 0.0;
    if (!wedm::dxf::ParseReal(value, parsed) || !(std::fabs(parsed) <= 1e9)) {
        return false;
    }
    out = parsed;
    return true;
}

using wedm::dxf::ParseInt;
using Extrusion = wedm::dxf::Extrusion;

struct Vertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    bool bulged = false;
};

class DxfPreviewReader {
  public:
    DxfPreviewReader(std::string_view bytes, PreviewModel& model, const StopRequest& stop)
        : file_(bytes), model_(model), stop_(stop) {}

    // Group by group to the end of the bytes, which begin at a group code among the entities.
    // Code and value lines are read in pairs: only the value of a group 0 starts an entity.
    void Run() {
        bool nameNext = false;
        while (!stop_()) {
            if (!nameNext) {
                const std::int32_t code = file_.ReadGroupCode(false);
                if (file_.Token().empty() || file_.ReadValue() < 0) {
                    return;
                }
                if (code != kZeroCode) {
                    continue;
                }
            } else if (file_.ReadValue() < 0) {
                return;
            }
            // An entity's reader ends at a group 0, whose value comes next or is held, or
            // after a value.
            nameNext =
                Entity(DxfTokens::Keyword(file_.Token())) && (file_.Held() || file_.Token() == "0");
        }
    }

  private:
    bool Entity(int keyword) {
        cutBefore_ = file_.CutValues();
        namedNone_ = false;
        switch (keyword) {
            case 'C':
                Ellipse();
                return true;
            case 'E':
                OldPolyline();
                return true;
            case 'F':
                Line();
                return true;
            case 'G':
                Polyline();
                return true;
            case 'H':
                Circle();
                return true;
            case 'I':
                Arc();
                return true;
            case 'J':
                Spline();
                return true;
            case 'K':
                Vertices();
                return true;
            default:
                return false;
        }
    }

    // The entity's values were read whole and its layer named by something, as the import
    // asks.
    bool Whole() const { return file_.CutValues() == cutBefore_ && !namedNone_; }

    // The next group code, 0 for the group 0 and at the end; codes of four digits and more
    // (extended data) are passed over with their values. Empty layer names are noted.
    std::int32_t NextCode() {
        for (;;) {
            const std::int32_t code = file_.ReadGroupCode(true);
            if (code != 0 || file_.Token().size() <= 1) {
                return code;
            }
            if (file_.ReadValue() < 0) {
                return 0;
            }
        }
    }
    bool NextValue(std::int32_t code) {
        if (file_.ReadValue() < 0) {
            return false;
        }
        namedNone_ = namedNone_ || (code == k8 && file_.Token().empty());
        return true;
    }

    // The next group of a VERTEX sequence, false at its end: the end of the file, or SEQEND or
    // ENDSEC as a value. Group 0 goes on to the records of the sequence.
    bool NextOfSequence(std::int32_t& code, std::string_view& value) {
        code = NextCode();
        if ((code == 0 && file_.Token().empty()) || !NextValue(code)) {
            return false;
        }
        value = file_.Token();
        return !wedm::EqualNoCase(value, "SEQEND") && !wedm::EqualNoCase(value, "ENDSEC");
    }

    // The group loop: code 0 or the end of the file ends the entity before its value,
    // ENDSEC or SEQEND after it; `handle` returning false ends it too.
    template <class Handle>
    void Groups(Handle handle) {
        while (!stop_()) {
            const std::int32_t code = NextCode();
            if (code == 0 || !NextValue(code)) {
                return;
            }
            const std::string_view value = file_.Token();
            if (wedm::EqualNoCase(value, "ENDSEC") || wedm::EqualNoCase(value, "SEQEND")) {
                return;
            }
            if (!handle(code, value)) {
                return;
            }
        }
    }

    // Reads the values of `codes` into `values`; true when exactly N of them came, each
    // wholly a number.
    template <std::size_t N>
    bool Fixed(const std::int32_t (&codes)[N], double (&values)[N], Extrusion* extrusion) {
        std::size_t count = 0;
        bool usable = true;
        Groups([&](std::int32_t code, std::string_view value) {
            for (std::size_t i = 0; i < N; ++i) {
                if (code == codes[i]) {
                    usable = ParseReal(value, values[i]) && usable;
                    ++count;
                    return true;
                }
            }
            if (extrusion) {
                extrusion->Read(code, value);
            }
            return true;
        });
        return count == N && usable && Whole() && !(extrusion && !extrusion->InPlane());
    }

    void Line() {
        double v[4] = {};
        if (Fixed({k10, k20, k11, k21}, v, nullptr)) {
            AddLine(model_.lines, v[0], v[1], v[2], v[3]);
        }
    }

    void Circle() {
        double v[3] = {};
        Extrusion extrusion;
        if (Fixed({k10, k20, k40}, v, &extrusion)) {
            AddArcByAngles(model_.arcs, extrusion.z < 0 ? -v[0] : v[0], v[1], v[2], 0.0, kTwoPi);
        }
    }

    void Arc() {
        double v[5] = {};
        Extrusion extrusion;
        if (!Fixed({k10, k20, k40, k50, k51}, v, &extrusion)) {
            return;
        }
        const double a1 = v[3] * kPi / 180.0;
        double a2 = v[4] * kPi / 180.0;
        if (a1 >= a2) {
            a2 += kTwoPi;
        }
        if (AddArcByAngles(model_.arcs, v[0], v[1], v[2], a1, a2) && extrusion.z < 0) {
            MirrorArcX(model_.arcs.back());
        }
    }

    void Ellipse() {
        double v[7] = {};
        if (!Fixed({k10, k20, k11, k21, k40, k41, k42}, v, nullptr)) {
            return;
        }
        const double a = std::hypot(v[2], v[3]);
        const double b = a * v[4];
        // An ellipse without a major axis or with a zero ratio has no arcs to fit; one with an
        // axis beyond what a drawing holds is left out, as the import leaves it out.
        if (!(a >= 1e-6) || !(b >= 1e-6) || !(a <= 1e9) || !(b <= 1e9)) {
            return;
        }
        AddEllipseArcs(model_.arcs, v[0], v[1], a, b, VectorAngle(v[2], v[3]), v[5], v[6]);
    }

    // The groups LWPOLYLINE and POLYLINE share: vertices with their bulges, extrusion.
    void PolylineGroup(std::int32_t code, std::string_view value, double& pendingX,
                       Extrusion& extrusion, bool& usable) {
        if (code == k10) {
            usable = ParseReal(value, pendingX) && usable;
        } else if (code == k20) {
            Vertex vertex;
            vertex.x = pendingX;
            usable = ParseReal(value, vertex.y) && usable;
            vertices_.push_back(vertex);
        } else if (code == k42) {
            if (!vertices_.empty()) {
                usable = ParseReal(value, vertices_.back().bulge) && usable;
                vertices_.back().bulged = true;
            }
        } else {
            extrusion.Read(code, value);
        }
    }

    void Polyline() {
        vertices_.clear();
        Extrusion extrusion;
        std::int32_t flags = 0;
        double pendingX = 0.0;
        bool usable = true;
        Groups([&](std::int32_t code, std::string_view value) {
            if (code == k70) {
                usable = ParseInt(value, flags) && usable;
            } else {
                PolylineGroup(code, value, pendingX, extrusion, usable);
            }
            return true;
        });
        if (usable && Whole() && extrusion.InPlane() && !vertices_.empty()) {
            AddPolyline(extrusion.z, (flags & 1) != 0);
        }
        vertices_.clear();
    }

    // A POLYLINE with the VERTEX records that follow it up to SEQEND, read as the import reads
    // it: bulges and the closing side of bit 1 of its flags; the header's point, the frame
    // of a fitted polyline and the faces of a mesh are no vertices. Another entity's name
    // ends it and is held for the driver.
    void OldPolyline() {
        constexpr std::int32_t kFrameVertex = 16;
        constexpr std::int32_t kFaceRecord = 128;
        constexpr std::int32_t kMeshFlags = 16 | 64;
        vertices_.clear();
        Extrusion extrusion;
        std::int32_t flags = 0;
        std::int32_t vertexFlags = 0;
        bool inVertex = false;
        std::size_t vertexStart = 0;
        double pendingX = 0.0;
        bool usable = true;
        const auto endVertex = [&] {
            if (inVertex && (vertexFlags & (kFrameVertex | kFaceRecord))) {
                vertices_.resize(vertexStart);
            }
            inVertex = false;
        };
        std::int32_t code = 0;
        std::string_view value;
        while (!stop_() && NextOfSequence(code, value)) {
            if (wedm::EqualNoCase(value, "VERTEX")) {
                endVertex();
                inVertex = true;
                vertexStart = vertices_.size();
                vertexFlags = 0;
                continue;
            }
            if (code == 0) {
                file_.Unread();
                break;
            }
            if (code == k70) {
                usable = ParseInt(value, inVertex ? vertexFlags : flags) && usable;
            } else if (inVertex || (code != k10 && code != k20 && code != k42)) {
                PolylineGroup(code, value, pendingX, extrusion, usable);
            }
        }
        endVertex();
        if (usable && Whole() && (flags & kMeshFlags) == 0 && extrusion.InPlane() &&
            !vertices_.empty()) {
            AddPolyline(extrusion.z, (flags & 1) != 0);
        }
        vertices_.clear();
    }

    // A polyline with a side whose arc cannot be had (its centre beyond what a drawing holds)
    // is left out whole, as the import leaves it out.
    void AddPolyline(double z, bool closed) {
        if (!(z > 0)) {
            for (Vertex& vertex : vertices_) {
                vertex.x = -vertex.x;
            }
        }
        const std::size_t lines = model_.lines.size();
        const std::size_t arcs = model_.arcs.size();
        bool whole = true;
        auto segment = [&](const Vertex& from, const Vertex& to) {
            if (from.bulged && std::fabs(from.bulge) >= 1e-6) {
                whole = AddBulgeArc(from, to, from.bulge, z) && whole;
            } else {
                AddLine(model_.lines, from.x, from.y, to.x, to.y);
            }
        };
        for (std::size_t i = 0; i + 1 < vertices_.size() && !stop_(); ++i) {
            segment(vertices_[i], vertices_[i + 1]);
        }
        if (closed) {
            segment(vertices_.back(), vertices_.front());
        }
        if (!whole) {
            model_.lines.resize(lines);
            model_.arcs.resize(arcs);
        }
    }

    bool AddBulgeArc(const Vertex& p1, const Vertex& p2, double bulge, double z) {
        const double t = TangentOfAngle(2.0 * std::atan(std::fabs(bulge)));
        const double chord = std::hypot(p2.x - p1.x, p2.y - p1.y);
        const double mx = (p1.x + p2.x) / 2;
        const double my = (p1.y + p2.y) / 2;
        double w = VectorAngle(mx - p1.x, my - p1.y) + kPi / 2;
        if (bulge < 0) {
            w += kPi;
        }
        const double d = (chord / 2) / t;
        const double side = z > 0 ? 1.0 : -1.0;
        const double cx = mx + side * d * std::cos(w);
        const double cy = my + side * d * std::sin(w);
        const bool fromFirst = (z > 0) == (bulge > 0);
        const Vertex& start = fromFirst ? p1 : p2;
        const Vertex& end = fromFirst ? p2 : p1;
        if (!(std::fabs(cx) <= 1e9) || !(std::fabs(cy) <= 1e9) ||
            !(std::hypot(start.x - cx, start.y - cy) <= 1e9)) {
            return false;
        }
        AddArcByCentrePoints(model_.arcs, cx, cy, start.x, start.y, end.x, end.y);
        return true;
    }

    // Old-style polylines: the VERTEX records up to SEQEND, joined by lines.
    void Vertices() {
        std::vector<CDot> points;
        double pendingX = 0.0;
        bool usable = true;
        std::int32_t code = 0;
        std::string_view value;
        while (!stop_() && NextOfSequence(code, value)) {
            // Another entity's name ends the chain and is left to the driver.
            if (code == 0) {
                if (!wedm::EqualNoCase(value, "VERTEX")) {
                    file_.Unread();
                    break;
                }
                continue;
            }
            if (code == k10) {
                usable = ParseReal(value, pendingX) && usable;
            } else if (code == k20) {
                double y = 0.0;
                usable = ParseReal(value, y) && usable;
                points.push_back({pendingX, y});
            }
        }
        if (usable && Whole()) {
            JoinPoints(points);
        }
    }

    void JoinPoints(const std::vector<CDot>& points) {
        for (std::size_t i = 0; i + 1 < points.size() && !stop_(); ++i) {
            AddLine(model_.lines, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
        }
    }

    void Spline() {
        // The lists of the reader, kept from spline to spline so that their memory is too.
        std::vector<double>& knots = knots_;
        std::vector<CDot>& controls = controls_;
        std::vector<CDot>& fits = fits_;
        knots.clear();
        controls.clear();
        fits.clear();
        weights_.clear();
        std::int32_t degree = 4;
        std::int32_t declaredControls = 0;
        std::int32_t flags = 0;
        double pendingX = 0.0;
        double pendingFitX = 0.0;
        wedm::dxf::SplineTangents tangents;
        bool tooLarge = false;
        bool usable = true;
        std::size_t xCount = 0;
        Groups([&](std::int32_t code, std::string_view value) {
            double number = 0.0;
            const auto real = [&](double& out) { usable = ParseReal(value, out) && usable; };
            const auto integer = [&](std::int32_t& out) {
                usable = ParseInt(value, out) && usable;
            };
            if (code == k10) {
                real(pendingX);
                ++xCount;
            } else if (code == k20) {
                real(number);
                controls.push_back({pendingX, number});
            } else if (code == k11) {
                real(pendingFitX);
            } else if (code == k21) {
                real(number);
                fits.push_back({pendingFitX, number});
            } else if (code == k12 || code == k22) {
                real(code == k12 ? tangents.start.x : tangents.start.y);
                tangents.hasStart = true;
            } else if (code == k13 || code == k23) {
                real(code == k13 ? tangents.end.x : tangents.end.y);
                tangents.hasEnd = true;
            } else if (code == k40) {
                real(number);
                knots.push_back(number);
            } else if (code == k41) {
                real(number);
                weights_.push_back(number);
            } else if (code == k70) {
                integer(flags);
            } else if (code == k71) {
                integer(degree);
            } else if (code == k73) {
                integer(declaredControls);
            }
            tooLarge = knots.size() > kMaxKnots || controls.size() > kMaxControlPoints ||
                       weights_.size() > kMaxControlPoints;
            return !tooLarge;
        });
        if (tooLarge || !usable || !Whole()) {
            return;
        }
        // As the import takes them: control points and knots only as one whole B-spline (n
        // points, n + degree + 1 knots that never decrease), else the fit points.
        const std::size_t n = controls.size();
        // Weights, where given, one for each control point and positive: a rational spline.
        const bool weighted = weights_.size() == n && std::all_of(weights_.begin(), weights_.end(),
                                                                  [](double w) { return w > 0.0; });
        if (!weighted) {
            weights_.assign(weights_.empty() ? n : 0, 1.0);
        }
        rational_ = weighted && std::any_of(weights_.begin(), weights_.end(),
                                            [&](double w) { return w != weights_.front(); });
        const bool controlSpline = weights_.size() == n && declaredControls > 2 && degree >= 1 &&
                                   degree <= kMaxSplineDegree && xCount == n &&
                                   n >= static_cast<std::size_t>(degree) + 1 &&
                                   knots.size() == n + static_cast<std::size_t>(degree) + 1 &&
                                   std::is_sorted(knots.begin(), knots.end());
        if (controlSpline) {
            JoinPoints(SampleSpline(knots, controls, degree, (flags & 1) != 0));
        } else if (fits.size() >= 2) {
            JoinPoints(SampleFitPoints(fits, tangents, (flags & 1) != 0));
        }
    }

    // The curve through the fit points as drawing programs draw it, at 50 points a span as
    // the control-point splines are sampled (fewer on a curve of very many points), and its
    // end.
    const std::vector<CDot>& SampleFitPoints(const std::vector<CDot>& fits,
                                             const wedm::dxf::SplineTangents& tangents,
                                             bool closed) {
        std::vector<CDot>& points = points_;
        points.clear();
        std::vector<double>& xs = fitXs_;
        std::vector<double>& ys = fitYs_;
        xs.clear();
        ys.clear();
        for (const CDot& fit : fits) {
            xs.push_back(fit.x);
            ys.push_back(fit.y);
        }
        if (!fitSpline_.Build(xs.data(), ys.data(), xs.size(), tangents, closed)) {
            return points;
        }
        // As many samples at most as the longest control-point spline gives.
        const std::size_t spans = fitSpline_.Spans();
        const int perSpan = static_cast<int>(std::clamp<std::size_t>(
            kMaxControlPoints * kSamplesPerSpan / spans, 1, kSamplesPerSpan));
        for (std::size_t span = 0; span < spans && !stop_(); ++span) {
            for (int s = 0; s < perSpan; ++s) {
                const wedm::dxf::SplinePoint p =
                    fitSpline_.At(span, static_cast<double>(s) / perSpan);
                points.push_back({p.x, p.y});
            }
        }
        const wedm::dxf::SplinePoint& last = fitSpline_.Points().back();
        points.push_back({last.x, last.y});
        return points;
    }

    // 50 points per knot span of nonzero length from the degree-th knot to the n-th, clamped
    // or not, then the curve's end; a closed one back to its start. Nothing when a point
    // lies beyond what a drawing holds.
    const std::vector<CDot>& SampleSpline(const std::vector<double>& knots,
                                          const std::vector<CDot>& controls, int degree,
                                          bool closed) {
        std::vector<CDot>& points = points_;
        points.clear();
        const int order = degree + 1;
        // The samples' spans and basis values depend on the knots alone, and a drawing's
        // splines often share their knots: they are worked out once for all of them.
        if (!basis_.Matches(knots, order, controls.size())) {
            FillBasis(knots, order, controls.size());
        }
        const double* bases = basis_.bases.data();
        const auto add = [&](double x, double y) {
            points.push_back({std::fabs(x) < 1e-10 ? 0.0 : x, std::fabs(y) < 1e-10 ? 0.0 : y});
            return std::fabs(x) <= 1e9 && std::fabs(y) <= 1e9;
        };
        bool usable = true;
        for (const SampleBasis& sample : basis_.samples) {
            if (stop_()) {
                break;
            }
            const std::size_t first = sample.span + 1 - static_cast<std::size_t>(order);
            double x = 0.0;
            double y = 0.0;
            double w = 0.0;
            for (int r = 0; r < order; ++r) {
                const double b = bases[r] * weights_[first + r];
                x += b * controls[first + r].x;
                y += b * controls[first + r].y;
                w += b;
            }
            bases += order;
            usable = (rational_ ? add(x / w, y / w) : add(x, y)) && usable;
        }
        if (!basis_.samples.empty()) {
            const std::size_t first =
                basis_.samples.back().span + 1 - static_cast<std::size_t>(order);
            double x = 0.0;
            double y = 0.0;
            double w = 0.0;
            for (int r = 0; r < order; ++r) {
                const double b = basis_.end[r] * weights_[first + r];
                x += b * controls[first + r].x;
                y += b * controls[first + r].y;
                w += b;
            }
            usable = (rational_ ? add(x / w, y / w) : add(x, y)) && usable;
            if (closed &&
                (points.back().x != points.front().x || points.back().y != points.front().y)) {
                points.push_back(points.front());
            }
        }
        if (!usable) {
            points.clear();
        }
        return points;
    }

    // One sample of the spline walk: its span and parameter.
    struct SampleBasis {
        std::size_t span;
        double t;
    };
    struct BasisTable {
        std::vector<double> knots;
        int order = 0;
        std::size_t controls = 0;
        bool valid = false;
        std::vector<SampleBasis> samples;
        std::vector<double> bases;              // `order` values for each sample
        double end[kMaxSplineDegree + 1] = {};  // at the end of the last span sampled

        bool Matches(const std::vector<double>& other, int k, std::size_t c) const {
            // Bitwise, so signed zeros count as the values they are.
            return valid && order == k && controls == c && knots.size() == other.size() &&
                   (other.empty() ||
                    std::memcmp(knots.data(), other.data(), other.size() * sizeof(double)) == 0);
        }
    };

    // The knots are n + order of them, never decreasing (the reader checked).
    void FillBasis(const std::vector<double>& knots, int order, std::size_t controls) {
        BasisTable& table = basis_;
        table.knots = knots;
        table.order = order;
        table.controls = controls;
        table.valid = true;
        table.samples.clear();
        table.bases.clear();
        double bases[kMaxSplineDegree + 1];
        for (std::size_t i = static_cast<std::size_t>(order) - 1; i < controls; ++i) {
            const double from = knots[i];
            const double length = knots[i + 1] - from;
            if (!(length > 0.0)) {
                continue;
            }
            for (int s = 0; s < kSamplesPerSpan; ++s) {
                const double t = from + length * s / kSamplesPerSpan;
                BSplineBases(knots.data(), knots.size(), i, t, order, bases);
                table.samples.push_back({i, t});
                table.bases.insert(table.bases.end(), bases, bases + order);
            }
        }
        if (!table.samples.empty()) {
            const std::size_t last = table.samples.back().span;
            BSplineBases(knots.data(), knots.size(), last, knots[last + 1], order, table.end);
        }
    }

    DxfTokens file_;
    // Values cut before the entity began, and whether it named no layer.
    std::size_t cutBefore_ = 0;
    bool namedNone_ = false;
    PreviewModel& model_;
    const StopRequest& stop_;
    std::vector<Vertex> vertices_;
    std::vector<double> knots_;
    std::vector<CDot> controls_;
    std::vector<CDot> fits_;
    std::vector<CDot> points_;
    BasisTable basis_;
    std::vector<double> fitXs_;
    std::vector<double> fitYs_;
    // Weights of the control points of the spline being read (all 1 when the file gives none).
    std::vector<double> weights_;
    bool rational_ = false;
    wedm::dxf::FitPointSpline fitSpline_;
};

// Below this a file is read by one thread: starting more costs more than it saves.
constexpr std::size_t kBytesPerPiece = 1u << 20;
// Two pieces a thread even out pieces that take longer than others.
constexpr unsigned kMaxPieces = 32;
// Sampled splines, the densest entities, give a line for every 25 bytes or so.
constexpr std::size_t kBytesPerLine = 16;

}  // namespace

void ReadDxfEntities(std::string_view bytes, PreviewModel& model, const StopRequest& stop,
                     unsigned threads) {
    const std::size_t entities = FindEntities(bytes);
    if (entities == std::string_view::npos || stop()) {
        return;
    }
    const unsigned parts = static_cast<unsigned>(std::clamp<std::size_t>(
        (bytes.size() - entities) / kBytesPerPiece, 1, std::min(2 * threads, kMaxPieces)));
    const std::vector<std::size_t> starts = SplitEntities(bytes, entities, parts);
    std::vector<PreviewModel> pieces(starts.size());
    // Each piece is measured by the thread that read it, while its elements are at hand.
    std::vector<Extents> measured(starts.size());
    auto readPiece = [&](std::size_t i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        // Room for the most lines such text usually makes, so the list is not copied
        // as it grows; what stays unused is never touched.
        pieces[i].lines.reserve((end - starts[i]) / kBytesPerLine);
        DxfPreviewReader(bytes.substr(starts[i], end - starts[i]), pieces[i], stop).Run();
        measured[i] = MeasurePart(pieces[i].lines.data(), pieces[i].lines.size(),
                                  pieces[i].arcs.data(), pieces[i].arcs.size(), stop);
    };
    RunInParts(starts.size(), readPiece);
    // The pieces' elements in file order after what the model held, each piece copied by
    // a thread of its own.
    const bool wasEmpty = model.lines.empty() && model.arcs.empty();
    std::vector<std::size_t> lineAt(pieces.size() + 1, model.lines.size());
    std::vector<std::size_t> arcAt(pieces.size() + 1, model.arcs.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        lineAt[i + 1] = lineAt[i] + pieces[i].lines.size();
        arcAt[i + 1] = arcAt[i] + pieces[i].arcs.size();
    }
    model.lines.resize(lineAt.back());
    model.arcs.resize(arcAt.back());
    auto joinPiece = [&](std::size_t i) {
        std::copy(pieces[i].lines.begin(), pieces[i].lines.end(), model.lines.begin() + lineAt[i]);
        std::copy(pieces[i].arcs.begin(), pieces[i].arcs.end(), model.arcs.begin() + arcAt[i]);
        pieces[i] = PreviewModel();
    };
    RunInParts(pieces.size(), joinPiece);
    if (wasEmpty && !stop()) {
        model.measured = JoinParts(measured);
    } else {
        model.measured.reset();
    }
}

namespace {

// A load that a newer request overtakes stops between blocks of this size.
constexpr std::size_t kReadBlock = std::size_t{1} << 20;

// The file's bytes, in large pages as the element lists are (preview_geometry.h).
using FileBytes = std::vector<char, ElementAllocator<char>>;

// The whole file, read by several threads at once when it is large.
bool ReadWholeFile(const std::string& path, FileBytes& bytes, std::size_t& size, unsigned threads,
                   const StopRequest& stop) {
    // Not held up by a FIFO or a device: only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    size = ok ? static_cast<std::size_t>(info.st_size) : 0;
    bytes.resize(size + 1);
    const unsigned parts =
        static_cast<unsigned>(std::clamp<std::size_t>(size / kBytesPerPiece, 1, threads));
    std::vector<std::size_t> got(parts, 0);
    auto readPart = [&](std::size_t p) {
        const std::size_t from = size * p / parts;
        const std::size_t to = size * (p + 1) / parts;
        while (from + got[p] < to && !stop()) {
            const ssize_t n =
                ::pread(fd, bytes.data() + from + got[p], std::min(to - from - got[p], kReadBlock),
                        static_cast<off_t>(from + got[p]));
            if (n <= 0) {
                break;
            }
            got[p] += static_cast<std::size_t>(n);
        }
    };
    RunInParts(ok ? parts : 0, readPart);
    ::close(fd);
    // A file that shrank while it was read is read as far as its first gap.
    std::size_t whole = 0;
    for (unsigned p = 0; ok && p < parts; ++p) {
        whole += got[p];
        if (got[p] != size * (p + 1) / parts - size * p / parts) {
            break;
        }
    }
    size = whole;
    return ok;
}

}  // namespace

void ReadDxfFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    const unsigned threads = wedm::UsableProcessorCount();
    FileBytes bytes;
    std::size_t size = 0;
    if (!ReadWholeFile(wedm::Utf16ToUtf8(path), bytes, size, threads, stop) || stop()) {
        return;
    }
    std::string_view text(bytes.data(), size);
    // A UTF-16 mark is passed over; the tokens are read as bytes all the same.
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        text.remove_prefix(2);
    }
    ReadDxfEntities(text, model, stop, threads);
}

}  // namespace pikmor
