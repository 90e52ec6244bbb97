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
#include "wedm/dxf_values.h"
#include "wedm/fit_point_spline.h"

namespace pikmor {

namespace {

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

double SinglePrecision(double v) {
    return std::fabs(v) <= 3.4e38 ? static_cast<double>(static_cast<float>(v)) : v;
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

    // Keyword by keyword to the end of the bytes, which begin among the entities.
    void Run() {
        int keyword = 0;
        while (!stop_() && (keyword = file_.ReadDxfKeyword()) != 'Z') {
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
            const std::int32_t code = file_.ReadGroupCode(true);
            if (code == 0 || file_.ReadToken() < 0) {
                return;
            }
            const std::string_view value = file_.Token();
            if (value == "ENDSEC" || value == "SEQEND" || (endAtVertex && value == "VERTEX")) {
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
        Groups(false, [&](std::int32_t code, std::string_view value) {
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
        return count == N && usable && !(extrusion && !extrusion->InPlane());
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
        bool usable = true;
        Groups(!light, [&](std::int32_t code, std::string_view value) {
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
            } else if (light && code == k70) {
                usable = ParseInt(value, flags) && usable;
            } else {
                extrusion.Read(code, value);
            }
            return true;
        });
        if (usable && extrusion.InPlane() && !vertices_.empty()) {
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
        bool usable = true;
        while (!stop_()) {
            const std::int32_t code = file_.ReadGroupCode(false);
            if (code == 0 || file_.ReadToken() < 0) {
                break;
            }
            const std::string_view value = file_.Token();
            if (value == "SEQEND" || value == "ENDSEC" ||
                (code == kZeroCode && value != "VERTEX")) {
                break;
            }
            if (code == k10) {
                usable = ParseReal(value, pendingX) && usable;
            } else if (code == k20) {
                double y = 0.0;
                usable = ParseReal(value, y) && usable;
                points.push_back({pendingX, y});
            }
        }
        if (usable) {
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
        std::int32_t degree = 4;
        std::int32_t declaredControls = 0;
        std::int32_t flags = 0;
        double pendingX = 0.0;
        double pendingFitX = 0.0;
        wedm::dxf::SplineTangents tangents;
        bool tooLarge = false;
        bool usable = true;
        Groups(true, [&](std::int32_t code, std::string_view value) {
            double number = 0.0;
            const auto real = [&](double& out) { usable = ParseReal(value, out) && usable; };
            const auto integer = [&](std::int32_t& out) {
                usable = ParseInt(value, out) && usable;
            };
            if (code == k10) {
                real(pendingX);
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
            } else if (code == k70) {
                integer(flags);
            } else if (code == k71) {
                integer(degree);
            } else if (code == k73) {
                integer(declaredControls);
            }
            tooLarge = knots.size() > kMaxKnots || controls.size() > kMaxControlPoints;
            return !tooLarge;
        });
        if (tooLarge || !usable) {
            return;
        }
        if (declaredControls > 2) {
            JoinPoints(SampleSpline(knots, controls, degree, declaredControls));
        } else {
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

    // 50 points per knot span of nonzero length. The spans walked are bounded by the knots
    // and control points read, whatever the counts declare.
    const std::vector<CDot>& SampleSpline(const std::vector<double>& knots,
                                          const std::vector<CDot>& controls, int degree,
                                          std::int32_t declaredControls) {
        std::vector<CDot>& points = points_;
        points.clear();
        if (degree < 1 || degree > kMaxSplineDegree) {
            return points;
        }
        const int order = degree + 1;
        const std::size_t last = static_cast<std::size_t>(declaredControls) + 2;
        // The samples' spans and basis values depend on the knots and the counts alone, and a
        // drawing's splines often share their knots: they are worked out once for all of them.
        if (!basis_.Matches(knots, order, last, controls.size())) {
            FillBasis(knots, order, last, controls.size());
        }
        // The control values one coordinate at a time, only for spans at the knots' end.
        std::vector<double> xs;
        std::vector<double> ys;
        const double* bases = basis_.bases.data();
        for (const SampleBasis& sample : basis_.samples) {
            if (stop_()) {
                break;
            }
            double x = 0.0;
            double y = 0.0;
            if (sample.ok) {
                const std::size_t first = sample.span + 1 - static_cast<std::size_t>(order);
                for (int r = 0; r < order; ++r) {
                    x += bases[r] * controls[first + r].x;
                    y += bases[r] * controls[first + r].y;
                }
                bases += order;
                x = SinglePrecision(x);
                y = SinglePrecision(y);
            } else {
                if (xs.empty()) {
                    for (const CDot& c : controls) {
                        xs.push_back(c.x);
                        ys.push_back(c.y);
                    }
                }
                x = BSplinePoint(xs.data(), knots.data(), knots.size(), order, sample.span,
                                 sample.t);
                y = BSplinePoint(ys.data(), knots.data(), knots.size(), order, sample.span,
                                 sample.t);
            }
            points.push_back({std::fabs(x) < 1e-10 ? 0.0 : x, std::fabs(y) < 1e-10 ? 0.0 : y});
        }
        return points;
    }

    // One sample of the spline walk: its span and parameter, and whether its basis values
    // were worked out (else the point is evaluated by the recursion).
    struct SampleBasis {
        std::size_t span;
        double t;
        bool ok;
    };
    struct BasisTable {
        std::vector<double> knots;
        int order = 0;
        std::size_t last = 0;
        std::size_t controls = 0;
        bool valid = false;
        std::vector<SampleBasis> samples;
        std::vector<double> bases;  // `order` values for each sample that has them

        bool Matches(const std::vector<double>& other, int k, std::size_t l, std::size_t c) const {
            // Bitwise, so signed zeros and NaNs count as the values they are.
            return valid && order == k && last == l && controls == c &&
                   knots.size() == other.size() &&
                   (other.empty() ||
                    std::memcmp(knots.data(), other.data(), other.size() * sizeof(double)) == 0);
        }
    };

    void FillBasis(const std::vector<double>& knots, int order, std::size_t last,
                   std::size_t controls) {
        BasisTable& table = basis_;
        table.knots = knots;
        table.order = order;
        table.last = last;
        table.controls = controls;
        table.valid = true;
        table.samples.clear();
        table.bases.clear();
        double bases[kMaxSplineDegree + 1];
        for (std::size_t i = 0; i <= last && i + 1 < knots.size(); ++i) {
            const double from = knots[i];
            const double length = knots[i + 1] - from;
            if (length == 0.0) {
                continue;
            }
            if (i + 1 < static_cast<std::size_t>(order) || i >= controls || !(length > 0.0)) {
                break;
            }
            for (int s = 0; s < kSamplesPerSpan; ++s) {
                const double t = from + length * s / kSamplesPerSpan;
                const bool ok = BSplineBases(knots.data(), knots.size(), i, t, order, bases);
                table.samples.push_back({i, t, ok});
                if (ok) {
                    table.bases.insert(table.bases.end(), bases, bases + order);
                }
            }
        }
    }

    DxfTokens file_;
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
