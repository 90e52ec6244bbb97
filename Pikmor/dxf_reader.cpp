// Preview of DXF drawings: LINE, CIRCLE, ARC, ELLIPSE, LWPOLYLINE, POLYLINE with its
// VERTEX records, and SPLINE of the ENTITIES section. Lighter than the import: no layers,
// no text, one pass on the loading thread. The tokenizer is the drawing model's.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "JQ/model/text_file.h"
#include "Pikmor/readers.h"
#include "platform/text_codec.h"

namespace pikmor {

namespace {

using jq::PackGroupCode;

constexpr std::int32_t k10 = PackGroupCode("10");
constexpr std::int32_t k20 = PackGroupCode("20");
constexpr std::int32_t k11 = PackGroupCode("11");
constexpr std::int32_t k21 = PackGroupCode("21");
constexpr std::int32_t k40 = PackGroupCode("40");
constexpr std::int32_t k41 = PackGroupCode("41");
constexpr std::int32_t k42 = PackGroupCode("42");
constexpr std::int32_t k50 = PackGroupCode("50");
constexpr std::int32_t k51 = PackGroupCode("51");
constexpr std::int32_t k70 = PackGroupCode("70");
constexpr std::int32_t k71 = PackGroupCode("71");
constexpr std::int32_t k73 = PackGroupCode("73");
constexpr std::int32_t k210 = PackGroupCode("210");
constexpr std::int32_t k220 = PackGroupCode("220");
constexpr std::int32_t k230 = PackGroupCode("230");
// "0" as a group code where it does not end the entity.
constexpr std::int32_t kZeroCode = '0';

constexpr std::size_t kMaxKnots = 990;
constexpr std::size_t kMaxControlPoints = 970;
constexpr int kSamplesPerSpan = 50;
constexpr int kMaxSplineDegree = 25;

void ParseReal(std::string_view value, double& out) {
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
    }
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error == std::errc() && end != value.data() && std::isfinite(parsed) &&
        std::fabs(parsed) <= 1e9) {
        out = parsed;
    }
}

void ParseInt(std::string_view value, std::int32_t& out) {
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
    }
    std::int32_t parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error == std::errc() && end != value.data()) {
        out = parsed;
    }
}

struct Vertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    bool bulged = false;
};

struct Extrusion {
    double x = 0.0;
    double y = 0.0;
    double z = 1.0;
    bool Read(std::int32_t code, std::string_view value) {
        if (code == k210) {
            ParseReal(value, x);
        } else if (code == k220) {
            ParseReal(value, y);
        } else if (code == k230) {
            ParseReal(value, z);
        } else {
            return false;
        }
        return true;
    }
    bool Tilted() const { return x != 0.0 || y != 0.0; }
};

class DxfPreviewReader {
  public:
    DxfPreviewReader(jq::CTextFile& file, PreviewModel& model, const StopRequest& stop)
        : file_(file), model_(model), stop_(stop) {}

    void Run() {
        int keyword = 0;
        while (!stop_() && (keyword = file_.ReadDxfKeyword()) != 'A' && keyword != 'Z') {
        }
        while (!stop_() && keyword != 'Z' && (keyword = file_.ReadDxfKeyword()) != 'Z') {
            Entity(keyword);
        }
    }

  private:
    void Entity(int keyword) {
        switch (keyword) {
            case 'C':
                Ellipse();
                break;
            case 'E':
                Polyline(false);
                break;
            case 'F':
                Line();
                break;
            case 'G':
                Polyline(true);
                break;
            case 'H':
                Circle();
                break;
            case 'I':
                Arc();
                break;
            case 'J':
                Spline();
                break;
            case 'K':
                Vertices();
                break;
            default:
                break;
        }
    }

    // The group loop: code 0 or the end of the file ends the entity before its value,
    // ENDSEC or SEQEND (and, where asked, VERTEX) after it; `handle` returning false ends
    // it too.
    template <class Handle>
    void Groups(bool endAtVertex, Handle handle) {
        while (!stop_()) {
            const std::int32_t code = file_.ReadGroupCode(1);
            if (code == 0 || file_.ReadToken() < 0) {
                return;
            }
            const std::string_view value = file_.TokenView();
            if (value == "ENDSEC" || value == "SEQEND" || (endAtVertex && value == "VERTEX")) {
                return;
            }
            if (!handle(code, value)) {
                return;
            }
        }
    }

    // Reads the values of `codes` into `values`; true when exactly N of them came.
    template <std::size_t N>
    bool Fixed(const std::int32_t (&codes)[N], double (&values)[N], Extrusion* extrusion) {
        std::size_t count = 0;
        Groups(false, [&](std::int32_t code, std::string_view value) {
            for (std::size_t i = 0; i < N; ++i) {
                if (code == codes[i]) {
                    ParseReal(value, values[i]);
                    ++count;
                    return true;
                }
            }
            if (extrusion) {
                extrusion->Read(code, value);
            }
            return true;
        });
        return count == N && !(extrusion && extrusion->Tilted());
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
        // An ellipse without a major axis or with a zero ratio has no arcs to fit.
        if (!(a >= 1e-6) || !(b >= 1e-6)) {
            return;
        }
        AddEllipseArcs(model_.arcs, v[0], v[1], a, b, VectorAngle(v[2], v[3]), v[5], v[6]);
    }

    void Polyline(bool light) {
        vertices_.clear();
        Extrusion extrusion;
        std::int32_t flags = 0;
        double pendingX = 0.0;
        Groups(!light, [&](std::int32_t code, std::string_view value) {
            if (code == k10) {
                ParseReal(value, pendingX);
            } else if (code == k20) {
                Vertex vertex;
                vertex.x = pendingX;
                ParseReal(value, vertex.y);
                vertices_.push_back(vertex);
            } else if (code == k42) {
                if (!vertices_.empty()) {
                    ParseReal(value, vertices_.back().bulge);
                    vertices_.back().bulged = true;
                }
            } else if (light && code == k70) {
                ParseInt(value, flags);
            } else {
                extrusion.Read(code, value);
            }
            return true;
        });
        if (!extrusion.Tilted() && !vertices_.empty()) {
            AddPolyline(extrusion.z, light && (flags & 1) != 0);
        }
        vertices_.clear();
    }

    void AddPolyline(double z, bool closed) {
        if (!(z > 0)) {
            for (Vertex& vertex : vertices_) {
                vertex.x = -vertex.x;
            }
        }
        auto segment = [&](const Vertex& from, const Vertex& to) {
            if (from.bulged && std::fabs(from.bulge) >= 1e-10) {
                AddBulgeArc(from, to, from.bulge, z);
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
    }

    void AddBulgeArc(const Vertex& p1, const Vertex& p2, double bulge, double z) {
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
        AddArcByCentrePoints(model_.arcs, cx, cy, start.x, start.y, end.x, end.y);
    }

    // Old-style polylines: the VERTEX records up to SEQEND, joined by lines.
    void Vertices() {
        std::vector<CDot> points;
        double pendingX = 0.0;
        while (!stop_()) {
            const std::int32_t code = file_.ReadGroupCode(0);
            if (code == 0 || file_.ReadToken() < 0) {
                break;
            }
            const std::string_view value = file_.TokenView();
            if (value == "SEQEND" || value == "ENDSEC" || (code == kZeroCode && value != "VERTEX")) {
                break;
            }
            if (code == k10) {
                ParseReal(value, pendingX);
            } else if (code == k20) {
                double y = 0.0;
                ParseReal(value, y);
                points.push_back({pendingX, y});
            }
        }
        JoinPoints(points);
    }

    void JoinPoints(const std::vector<CDot>& points) {
        for (std::size_t i = 0; i + 1 < points.size() && !stop_(); ++i) {
            AddLine(model_.lines, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
        }
    }

    void Spline() {
        std::vector<double> knots;
        std::vector<CDot> controls;
        std::vector<CDot> fits;
        std::int32_t degree = 4;
        std::int32_t declaredControls = 0;
        std::int32_t flags = 0;
        double pendingX = 0.0;
        double pendingFitX = 0.0;
        bool tooLarge = false;
        Groups(true, [&](std::int32_t code, std::string_view value) {
            double number = 0.0;
            if (code == k10) {
                ParseReal(value, pendingX);
            } else if (code == k20) {
                ParseReal(value, number);
                controls.push_back({pendingX, number});
            } else if (code == k11) {
                ParseReal(value, pendingFitX);
            } else if (code == k21) {
                ParseReal(value, number);
                fits.push_back({pendingFitX, number});
            } else if (code == k40) {
                ParseReal(value, number);
                knots.push_back(number);
            } else if (code == k70) {
                ParseInt(value, flags);
            } else if (code == k71) {
                ParseInt(value, degree);
            } else if (code == k73) {
                ParseInt(value, declaredControls);
            }
            tooLarge = knots.size() > kMaxKnots || controls.size() > kMaxControlPoints;
            return !tooLarge;
        });
        if (tooLarge) {
            return;
        }
        if (declaredControls > 2) {
            JoinPoints(SampleSpline(knots, controls, degree, declaredControls));
        } else {
            JoinPoints(fits);
        }
    }

    // 50 points per knot span of nonzero length. The spans walked are bounded by the
    // knots and control points read, whatever the counts declare.
    std::vector<CDot> SampleSpline(const std::vector<double>& knots,
                                   const std::vector<CDot>& controls, int degree,
                                   std::int32_t declaredControls) {
        std::vector<CDot> points;
        if (degree < 1 || degree > kMaxSplineDegree) {
            return points;
        }
        const int order = degree + 1;
        std::vector<double> xs;
        std::vector<double> ys;
        for (const CDot& c : controls) {
            xs.push_back(c.x);
            ys.push_back(c.y);
        }
        const std::size_t last = static_cast<std::size_t>(declaredControls) + 2;
        for (std::size_t i = 0; i <= last && i + 1 < knots.size() && !stop_(); ++i) {
            const double from = knots[i];
            const double length = knots[i + 1] - from;
            if (length == 0.0) {
                continue;
            }
            if (i + 1 < static_cast<std::size_t>(order) || i >= controls.size() ||
                !(length > 0.0)) {
                break;
            }
            for (int s = 0; s < kSamplesPerSpan; ++s) {
                const double t = from + length * s / kSamplesPerSpan;
                double x = BSplinePoint(xs.data(), knots.data(), knots.size(), order, i, t);
                double y = BSplinePoint(ys.data(), knots.data(), knots.size(), order, i, t);
                points.push_back({std::fabs(x) < 1e-10 ? 0.0 : x, std::fabs(y) < 1e-10 ? 0.0 : y});
            }
        }
        return points;
    }

    jq::CTextFile& file_;
    PreviewModel& model_;
    const StopRequest& stop_;
    std::vector<Vertex> vertices_;
};

}  // namespace

void ReadDxfFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    jq::CTextFile file;
    if (!file.Open(wedm::Utf16ToUtf8(path), jq::CTextFile::modeRead)) {
        return;
    }
    DxfPreviewReader(file, model, stop).Run();
}

}  // namespace pikmor
