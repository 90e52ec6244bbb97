// Preview of DXF drawings: LINE, CIRCLE, ARC, ELLIPSE, LWPOLYLINE, POLYLINE with its
// VERTEX records, and SPLINE of the ENTITIES section, read by the file's structure as the
// import reads it: groups of a code line and a value line, the section found by its group 0
// SECTION and group 2 ENTITIES, entities begun and ended by group 0 only. Lighter than the
// import: no layers and no text. A large file is cut into pieces at entity starts, read by
// several threads at once, and the pieces' elements joined in file order, as one reader
// would have made them.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
#include "wedm/drawable.h"
#include "wedm/dxf_values.h"
#include "wedm/fit_point_spline.h"

namespace pikmor {

namespace {

constexpr std::size_t kMaxKnots = 990;
constexpr std::size_t kMaxControlPoints = 970;
constexpr int kSamplesPerSpan = 50;
constexpr int kMaxSplineDegree = 25;

using wedm::dxf::ParseInt;
using Extrusion = wedm::dxf::Extrusion;

struct Vertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    bool bulged = false;
};

// The extrusion's groups, read into it; other groups are passed over.
void ReadExtrusion(Extrusion& extrusion, std::int32_t code, std::string_view value) {
    if (code == 210 || code == 220 || code == 230) {
        extrusion.Read(wedm::dxf::PackGroupNumber(code), value);
    }
}

class DxfPreviewReader {
  public:
    // `bytes` hold piece number `piece` of the file from its first ENTITIES section on;
    // `endsAtEntity` when they end where the next piece begins, at a group 0. `eofPiece`,
    // where given, is the first piece known to hold the file's EOF: a later piece stops, as
    // nothing of it is read.
    DxfPreviewReader(std::string_view bytes, bool endsAtEntity, PreviewModel& model,
                     const StopRequest& stop, const std::atomic<std::size_t>* eofPiece = nullptr,
                     std::size_t piece = 0)
        : file_(bytes),
          endsAtEntity_(endsAtEntity),
          model_(model),
          stop_(stop),
          eofPiece_(eofPiece),
          piece_(piece) {}

    // Group by group up to the group 0 EOF or the end of the bytes, which begin at a group
    // code. Only the value of a group 0 starts an entity or ends a section; the entities of
    // ENTITIES sections are drawn, never a block's. Until the bytes name a section of their
    // own, they are read as the entities of the section they began in. Comments are passed
    // over wherever they stand, also between a section and its name.
    void Run() {
        std::int32_t code = 0;
        while (!Stopped()) {
            if (file_.Held()) {
                file_.ReadValue();
                code = 0;
            } else if (!ReadGroup(code)) {
                return;
            }
            if (code == wedm::dxf::kCommentCode) {
                continue;
            }
            const std::string_view value = wedm::dxf::NameOf(file_.Token());
            if (sectionHead_) {
                sectionHead_ = false;
                if (code == 2) {
                    EnterSection(wedm::EqualNoCase(value, "ENTITIES"));
                    continue;
                }
            }
            if (code != 0) {
                continue;
            }
            if (wedm::EqualNoCase(value, "EOF")) {
                eofMet_ = true;
                return;
            }
            if (NameCutOff()) {
                return;
            }
            if (wedm::EqualNoCase(value, "SECTION")) {
                EnterSection(false);
                sectionHead_ = true;
            } else if (wedm::EqualNoCase(value, "ENDSEC")) {
                EnterSection(false);
            } else if (inEntities_) {
                Entity(DxfTokens::Keyword(value));
                MeasureNew();
            }
        }
    }

    // A code line that is no integer, or a NUL byte, was met: nothing of the file can be
    // trusted.
    bool Unreadable() const { return unreadable_; }
    // The group 0 EOF was met: nothing after it is read.
    bool EofMet() const { return eofMet_; }
    // Whether the bytes named a section of their own, the elements drawn before that and
    // after, with their extents, and whether they ended in an ENTITIES section.
    bool NamedASection() const { return namedSection_; }
    std::size_t LinesBefore() const { return namedSection_ ? linesBefore_ : model_.lines.size(); }
    std::size_t ArcsBefore() const { return namedSection_ ? arcsBefore_ : model_.arcs.size(); }
    const Extents& MeasuredBefore() const { return measuredBefore_; }
    const Extents& MeasuredAfter() const { return measuredAfter_; }
    bool EndInEntities() const { return inEntities_; }

  private:
    bool Stopped() const {
        return stop_() ||
               (eofPiece_ != nullptr && eofPiece_->load(std::memory_order_relaxed) < piece_);
    }

    // The elements of the entity just read are measured while they are at hand, into the
    // extents of what came before the bytes named a section, or after.
    void MeasureNew() {
        const std::size_t lines = model_.lines.size();
        const std::size_t arcs = model_.arcs.size();
        ExtendExtents(namedSection_ ? measuredAfter_ : measuredBefore_,
                      model_.lines.data() + measuredLines_, lines - measuredLines_,
                      model_.arcs.data() + measuredArcs_, arcs - measuredArcs_);
        measuredLines_ = lines;
        measuredArcs_ = arcs;
    }

    void EnterSection(bool entities) {
        if (!namedSection_) {
            namedSection_ = true;
            linesBefore_ = model_.lines.size();
            arcsBefore_ = model_.arcs.size();
        }
        inEntities_ = entities;
    }

    void Entity(int keyword) {
        atGroup0_ = true;
        named_ = false;
        namedNone_ = false;
        paperSpace_ = false;
        switch (keyword) {
            case 'C':
                Ellipse();
                break;
            case 'E':
                OldPolyline();
                break;
            case 'F':
                Line();
                break;
            case 'G':
                Polyline();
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
            default:
                break;
        }
    }

    // The entity named its layer, lies in the model and ended, as the import asks: only the
    // group 0 after it tells that all of it came.
    bool Whole() const { return named_ && !namedNone_ && !paperSpace_ && !Stopped() && atGroup0_; }

    // The name just read is the front of a longer one the file was cut in.
    bool NameCutOff() const { return wedm::dxf::IsCutName(file_.Token(), file_.LastLineUnended()); }

    // The value just read when it is wholly a number, as the import reads it; false, leaving
    // `out` as it was, for anything else and for a number no drawing can hold. An entity with such
    // a value is left out, as the import leaves it out, never drawn from half a number.
    bool Real(double& out) const {
        double parsed = 0.0;
        if (!file_.Real(parsed) || !wedm::Drawable(parsed)) {
            return false;
        }
        out = parsed;
        return true;
    }

    // The next group, its value in file_.Token(); false at the end of the bytes and at a code
    // line that is no integer or a NUL byte, which make the file unreadable. A group 0 ends
    // the entity being read even without its value, and so does the end of bytes that end
    // where the next entity begins.
    bool ReadGroup(std::int32_t& code) {
        switch (file_.ReadCode(code)) {
            case DxfTokens::CodeLine::kCode:
                break;
            case DxfTokens::CodeLine::kEnd:
                atGroup0_ = endsAtEntity_;
                return false;
            case DxfTokens::CodeLine::kNoCode:
                unreadable_ = true;
                atGroup0_ = false;
                return false;
        }
        if (file_.ReadValue() < 0) {
            // Bytes that end where an entity begins but in a group: the line taken for that
            // entity's group 0 is this group's value, and the next, its name, a code line
            // that is no integer.
            unreadable_ = unreadable_ || endsAtEntity_;
            atGroup0_ = code == 0;
            return false;
        }
        if (file_.SawNul()) {
            unreadable_ = true;
            atGroup0_ = false;
            return false;
        }
        // An old-style polyline's layer and space are its header's, whatever its vertices say.
        if (code == 8 && !inVertices_) {
            // An empty name names no layer, nor does one too long to keep whole.
            named_ = true;
            namedNone_ = namedNone_ || file_.Token().empty();
        } else if (code == wedm::dxf::kSpaceCode && !inVertices_) {
            paperSpace_ = wedm::dxf::InPaperSpace(file_.Token());
        }
        return true;
    }

    // The group loop: a group 0, whose name is held for the driver, or the end of the bytes
    // ends the entity; so does `handle` returning false.
    template <class Handle>
    void Groups(Handle handle) {
        std::int32_t code = 0;
        while (!Stopped() && ReadGroup(code)) {
            if (code == 0) {
                file_.Unread();
                return;
            }
            if (!handle(code, file_.Token())) {
                return;
            }
        }
    }

    // Reads the values of `codes` into `values`; true when exactly N of them and one layer
    // came, each value wholly a number.
    template <std::size_t N>
    bool Fixed(const std::int32_t (&codes)[N], double (&values)[N], Extrusion* extrusion) {
        std::size_t count = 0;
        bool usable = true;
        Groups([&](std::int32_t code, std::string_view value) {
            if (code == 8) {
                ++count;
                return true;
            }
            for (std::size_t i = 0; i < N; ++i) {
                if (code == codes[i]) {
                    usable = Real(values[i]) && usable;
                    ++count;
                    return true;
                }
            }
            if (extrusion) {
                ReadExtrusion(*extrusion, code, value);
            }
            return true;
        });
        return count == N + 1 && usable && Whole() && !(extrusion && !extrusion->InPlane());
    }

    void Line() {
        double v[4] = {};
        if (Fixed({10, 20, 11, 21}, v, nullptr)) {
            AddLine(model_.lines, v[0], v[1], v[2], v[3]);
        }
    }

    void Circle() {
        double v[3] = {};
        Extrusion extrusion;
        if (Fixed({10, 20, 40}, v, &extrusion)) {
            AddArcByAngles(model_.arcs, extrusion.z < 0 ? -v[0] : v[0], v[1], v[2], 0.0, kTwoPi);
        }
    }

    // As the import takes the angles: directions, the arc counter-clockwise from the start
    // direction to the end direction (2 to 390 degrees is the arc from 2 to 30 degrees), and
    // a sweep of a whole turn, within the import's tolerance, a circle.
    void Arc() {
        double v[5] = {};
        Extrusion extrusion;
        if (!Fixed({10, 20, 40, 50, 51}, v, &extrusion)) {
            return;
        }
        const auto [a1, a2] = wedm::dxf::ArcAnglesOf(v[3], v[4]);
        const double r = v[2];
        const double length = std::fabs(a2 - a1) * r;
        if (!(r >= 0.001) || !(length >= 0.001)) {
            return;
        }
        const bool mirrored = extrusion.z < 0;
        if (std::fabs(kTwoPi * r - length) < 0.002) {
            AddArcByAngles(model_.arcs, mirrored ? -v[0] : v[0], v[1], r, 0.0, kTwoPi);
        } else if (AddArcByAngles(model_.arcs, v[0], v[1], r, a1, a2) && mirrored) {
            MirrorArcX(model_.arcs.back());
        }
    }

    void Ellipse() {
        double v[7] = {};
        Extrusion extrusion;
        if (!Fixed({10, 20, 11, 21, 40, 41, 42}, v, &extrusion)) {
            return;
        }
        const double a = std::hypot(v[2], v[3]);
        const double b = a * v[4];
        // An ellipse without a major axis or with a zero ratio has no arcs to fit; one with an
        // axis beyond what a drawing holds is left out, as the import leaves it out.
        if (!(a >= 1e-6) || !(b >= 1e-6) || !wedm::AllDrawable({a, b})) {
            return;
        }
        double t1 = v[5];
        double t2 = wedm::dxf::EllipseSweepEnd(t1, v[6]);
        if (extrusion.z < 0) {
            // Seen from below: the centre and axis are the drawing's own, the parameters run
            // the other way round.
            const double start = t1;
            t1 = -t2;
            t2 = -start;
        }
        AddEllipseArcs(model_.arcs, v[0], v[1], a, b, VectorAngle(v[2], v[3]), t1, t2);
    }

    // The groups LWPOLYLINE and POLYLINE share: vertices with their bulges, extrusion.
    void PolylineGroup(std::int32_t code, std::string_view value, double& pendingX,
                       Extrusion& extrusion, bool& usable) {
        if (code == 10) {
            usable = Real(pendingX) && usable;
        } else if (code == 20) {
            double y = 0.0;
            usable = Real(y) && usable;
            vertices_.push_back({pendingX, y, 0.0, false});
        } else if (code == 42) {
            if (!vertices_.empty()) {
                usable = Real(vertices_.back().bulge) && usable;
                vertices_.back().bulged = true;
            }
        } else {
            ReadExtrusion(extrusion, code, value);
        }
    }

    void Polyline() {
        vertices_.clear();
        Extrusion extrusion;
        std::int32_t flags = 0;
        double pendingX = 0.0;
        bool usable = true;
        Groups([&](std::int32_t code, std::string_view value) {
            if (code == 70) {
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

    // The group 0 that ends a VERTEX sequence: SEQEND, taken with it, or any other name (the
    // next entity's, the section's end), held for the driver. False for a VERTEX, which goes
    // on with the sequence.
    bool EndsSequence() {
        const std::string_view name = wedm::dxf::NameOf(file_.Token());
        if (wedm::EqualNoCase(name, "VERTEX")) {
            return false;
        }
        if (!wedm::EqualNoCase(name, "SEQEND")) {
            file_.Unread();
        }
        return true;
    }

    // A POLYLINE with the VERTEX records that follow it up to SEQEND, read as the import reads
    // it: bulges and the closing side of bit 1 of its flags; the header's point, the frame
    // of a fitted polyline and the faces of a mesh are no vertices. A name the file was cut in
    // may have been another VERTEX: the polyline then never ended.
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
        // Ended by a name not VERTEX, or by the end of a piece, which begins at an entity; not
        // by a group 0 whose name the file ends without.
        bool ended = endsAtEntity_;
        while (!Stopped() && ReadGroup(code)) {
            const std::string_view value = file_.Token();
            if (code == 0) {
                if (EndsSequence()) {
                    ended = !NameCutOff();
                    break;
                }
                endVertex();
                inVertex = true;
                inVertices_ = true;
                vertexStart = vertices_.size();
                vertexFlags = 0;
                continue;
            }
            if (code == 70) {
                usable = ParseInt(value, inVertex ? vertexFlags : flags) && usable;
            } else if (inVertex || (code != 10 && code != 20 && code != 42)) {
                PolylineGroup(code, value, pendingX, extrusion, usable);
            }
        }
        endVertex();
        inVertices_ = false;
        if (usable && Whole() && ended && (flags & kMeshFlags) == 0 && extrusion.InPlane() &&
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
        if (!wedm::AllDrawable({cx, cy, std::hypot(start.x - cx, start.y - cy)})) {
            return false;
        }
        AddArcByCentrePoints(model_.arcs, cx, cy, start.x, start.y, end.x, end.y);
        return true;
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
            const auto real = [&](double& out) { usable = Real(out) && usable; };
            const auto integer = [&](std::int32_t& out) {
                usable = ParseInt(value, out) && usable;
            };
            if (code == 10) {
                real(pendingX);
                ++xCount;
            } else if (code == 20) {
                real(number);
                controls.push_back({pendingX, number});
            } else if (code == 11) {
                real(pendingFitX);
            } else if (code == 21) {
                real(number);
                fits.push_back({pendingFitX, number});
            } else if (code == 12 || code == 22) {
                real(code == 12 ? tangents.start.x : tangents.start.y);
                tangents.hasStart = true;
            } else if (code == 13 || code == 23) {
                real(code == 13 ? tangents.end.x : tangents.end.y);
                tangents.hasEnd = true;
            } else if (code == 40) {
                real(number);
                knots.push_back(number);
            } else if (code == 41) {
                real(number);
                weights_.push_back(number);
            } else if (code == 70) {
                integer(flags);
            } else if (code == 71) {
                integer(degree);
            } else if (code == 73) {
                integer(declaredControls);
            }
            tooLarge = knots.size() > kMaxKnots || controls.size() > kMaxControlPoints ||
                       weights_.size() > kMaxControlPoints;
            return !tooLarge;
        });
        if (tooLarge || !usable || !Whole()) {
            return;
        }
        wedm::dxf::RaiseKnotsRoundedBack(knots);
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
            return wedm::AllDrawable({x, y});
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
    const bool endsAtEntity_;
    // Whether the entity ended at the group 0 after it (not with the bytes or at a fault of
    // the file), named a layer, an empty one, lies on the sheet of a layout; the groups read
    // are a VERTEX's.
    bool atGroup0_ = true;
    bool named_ = false;
    bool namedNone_ = false;
    bool paperSpace_ = false;
    bool inVertices_ = false;
    bool unreadable_ = false;
    bool eofMet_ = false;
    // The section the bytes are in, once they name one; the last pair was a group 0 SECTION.
    bool namedSection_ = false;
    bool inEntities_ = true;
    bool sectionHead_ = false;
    std::size_t linesBefore_ = 0;
    std::size_t arcsBefore_ = 0;
    Extents measuredBefore_;
    Extents measuredAfter_;
    std::size_t measuredLines_ = 0;
    std::size_t measuredArcs_ = 0;
    PreviewModel& model_;
    const StopRequest& stop_;
    const std::atomic<std::size_t>* eofPiece_;
    const std::size_t piece_;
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
    // Some writers begin the file with the UTF-8 byte order mark; the import reads past it too.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    bool readable = true;
    const std::size_t entities = FindEntities(bytes, readable);
    if (entities == std::string_view::npos || stop()) {
        return;
    }
    const unsigned parts = static_cast<unsigned>(std::clamp<std::size_t>(
        (bytes.size() - entities) / kBytesPerPiece, 1, std::min(2 * threads, kMaxPieces)));
    const std::vector<std::size_t> starts = SplitEntities(bytes, entities, parts);
    std::vector<PreviewModel> pieces(starts.size());
    // What each piece met, and where its elements of the section it began in end; each part
    // is measured by the thread that read it, while its elements are at hand.
    struct PieceRead {
        bool unreadable = false;
        bool eof = false;
        bool namedSection = false;
        bool endInEntities = false;
        std::size_t linesBefore = 0;
        std::size_t arcsBefore = 0;
        Extents before;
        Extents after;
    };
    std::vector<PieceRead> read(starts.size());
    // The first piece known to hold the file's EOF: nothing after it is read.
    std::atomic<std::size_t> eofPiece{starts.size()};
    auto readPiece = [&](std::size_t i) {
        const bool last = i + 1 == starts.size();
        const std::size_t end = last ? bytes.size() : starts[i + 1];
        PreviewModel& piece = pieces[i];
        // Room for the most lines such text usually makes, so the list is not copied
        // as it grows; what stays unused is never touched.
        piece.lines.reserve((end - starts[i]) / kBytesPerLine);
        DxfPreviewReader reader(bytes.substr(starts[i], end - starts[i]), !last, piece, stop,
                                &eofPiece, i);
        reader.Run();
        PieceRead& got = read[i];
        got.unreadable = reader.Unreadable();
        got.eof = reader.EofMet();
        got.namedSection = reader.NamedASection();
        got.endInEntities = reader.EndInEntities();
        got.linesBefore = reader.LinesBefore();
        got.arcsBefore = reader.ArcsBefore();
        if (got.eof) {
            std::size_t first = eofPiece.load();
            while (i < first && !eofPiece.compare_exchange_weak(first, i)) {
            }
        }
        got.before = reader.MeasuredBefore();
        got.after = reader.MeasuredAfter();
    };
    RunInParts(starts.size(), readPiece);
    // In file order up to the piece that holds the EOF: the elements of each piece, but for
    // those it drew before it named a section when it began outside the ENTITIES sections;
    // nothing when a piece found the file unreadable.
    std::vector<std::size_t> lineFrom(pieces.size(), 0);
    std::vector<std::size_t> arcFrom(pieces.size(), 0);
    std::vector<Extents> measured;
    bool inEntities = true;
    std::size_t count = 0;
    while (count < pieces.size()) {
        const PieceRead& got = read[count];
        if (got.unreadable) {
            return;
        }
        if (inEntities) {
            measured.push_back(got.before);
        } else {
            lineFrom[count] = got.linesBefore;
            arcFrom[count] = got.arcsBefore;
        }
        measured.push_back(got.after);
        inEntities = got.namedSection ? got.endInEntities : inEntities;
        ++count;
        if (got.eof) {
            break;
        }
    }
    pieces.resize(count);
    // The pieces' elements in file order after what the model held, each piece copied by
    // a thread of its own.
    const bool wasEmpty = model.lines.empty() && model.arcs.empty();
    std::vector<std::size_t> lineAt(pieces.size() + 1, model.lines.size());
    std::vector<std::size_t> arcAt(pieces.size() + 1, model.arcs.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        lineAt[i + 1] = lineAt[i] + pieces[i].lines.size() - lineFrom[i];
        arcAt[i + 1] = arcAt[i] + pieces[i].arcs.size() - arcFrom[i];
    }
    model.lines.resize(lineAt.back());
    model.arcs.resize(arcAt.back());
    auto joinPiece = [&](std::size_t i) {
        std::copy(pieces[i].lines.begin() + lineFrom[i], pieces[i].lines.end(),
                  model.lines.begin() + lineAt[i]);
        std::copy(pieces[i].arcs.begin() + arcFrom[i], pieces[i].arcs.end(),
                  model.arcs.begin() + arcAt[i]);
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
