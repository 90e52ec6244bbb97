// Reading the geometry of a DXF file into the drawing. The reader is
// forgiving: it looks for the ENTITIES keyword, reads only the group codes it
// knows and builds an entity only when it got all of them.

#include "JQ/model/dxf_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JQ/model/curve_fitting.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/text_file.h"
#include "JQ/model/workspace_services.h"
#include "platform/text_codec.h"

namespace jq {

namespace {

constexpr char16_t kCannotOpen[] = u"无法打开文件！";
constexpr char16_t kNotText[] = u"文件不是文本格式的DXF文件，未读入任何内容！";
constexpr char16_t kReadError[] = u"读文件出错，未读入任何内容！";

constexpr std::int32_t kGroup8 = PackGroupCode("8");
constexpr std::int32_t kGroup10 = PackGroupCode("10");
constexpr std::int32_t kGroup20 = PackGroupCode("20");
constexpr std::int32_t kGroup11 = PackGroupCode("11");
constexpr std::int32_t kGroup21 = PackGroupCode("21");
constexpr std::int32_t kGroup40 = PackGroupCode("40");
constexpr std::int32_t kGroup41 = PackGroupCode("41");
constexpr std::int32_t kGroup42 = PackGroupCode("42");
constexpr std::int32_t kGroup50 = PackGroupCode("50");
constexpr std::int32_t kGroup51 = PackGroupCode("51");
constexpr std::int32_t kGroup70 = PackGroupCode("70");
constexpr std::int32_t kGroup71 = PackGroupCode("71");
constexpr std::int32_t kGroup73 = PackGroupCode("73");
constexpr std::int32_t kGroup210 = PackGroupCode("210");
constexpr std::int32_t kGroup220 = PackGroupCode("220");
constexpr std::int32_t kGroup230 = PackGroupCode("230");
constexpr std::int32_t kGroup1 = PackGroupCode("1");
constexpr std::int32_t kGroup3 = PackGroupCode("3");

constexpr double kDegree = kPi / 180.0;

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
               return upper(x) == upper(y);
           });
}

// Plain decimals such as "-12.345000", as drawing programs write them: up to
// 15 significant digits, which one division by an exact power of ten rounds
// just as the general parser does. False for anything else.
bool ParsePlainDecimal(std::string_view value, double& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = value.data();
    const char* const end = p + value.size();
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        }
    }
    // 15 digits keep the mantissa below 2^53, so it converts exactly.
    if (digits == 0 || digits > 15 || (p < end && (*p == 'e' || *p == 'E'))) {
        return false;
    }
    const double magnitude = static_cast<double>(mantissa) / kPowers[fraction];
    out = negative ? -magnitude : magnitude;
    return true;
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

// The group loop of the entity readers: a group code 0 or the end of the file
// ends the entity before its value, a value ENDSEC or SEQEND after it. The
// handler returns false to end the entity at once.
template <class Handler>
void ReadGroups(CTextFile& file, Handler handle) {
    for (;;) {
        const std::int32_t code = file.ReadGroupCode(1);
        if (code == 0) {
            return;
        }
        if (file.ReadToken() < 0) {
            return;
        }
        const std::string_view value = file.TokenView();
        if (EqualNoCase(value, "ENDSEC") || EqualNoCase(value, "SEQEND")) {
            return;
        }
        if (!handle(code, value)) {
            return;
        }
    }
}

// Layer of a group 8 value: found or added while the drawing holds fewer than
// the import limit, the first layer after that.
// While one file is imported its layers only grow, so the same group 8 bytes
// always name the same layer: the answers are kept to spare the decoding and
// the search by name.
struct LayerMemo {
    const CLayerList* drawing = nullptr;
    const CTextFile* file = nullptr;
    std::vector<std::pair<std::string, CLayer*>> known;
};

thread_local LayerMemo* activeLayerMemo = nullptr;

// Enables the memo for one ReadDxfFile call.
class LayerMemoScope {
  public:
    LayerMemoScope(const CLayerList& drawing, const CTextFile& file) : previous_(activeLayerMemo) {
        memo_.drawing = &drawing;
        memo_.file = &file;
        activeLayerMemo = &memo_;
    }
    ~LayerMemoScope() { activeLayerMemo = previous_; }
    LayerMemoScope(const LayerMemoScope&) = delete;
    LayerMemoScope& operator=(const LayerMemoScope&) = delete;

  private:
    LayerMemo memo_;
    LayerMemo* previous_;
};

CLayer* DxfLayer(CLayerList& drawing, const CTextFile& file) {
    if (drawing.GetCount() >= kImportLayerLimit) {
        drawing.layerOverflow = 1;
        return drawing.GetHead();
    }
    LayerMemo* memo = activeLayerMemo;
    if (memo == nullptr || memo->drawing != &drawing || memo->file != &file) {
        return drawing.AddLayer(file.DecodeToken(), 1, 0xFFFFFF, 0);
    }
    const std::string_view raw = file.TokenView();
    for (const auto& [bytes, layer] : memo->known) {
        if (bytes == raw) {
            return layer;
        }
    }
    CLayer* layer = drawing.AddLayer(file.DecodeToken(), 1, 0xFFFFFF, 0);
    // Bounded like the layers themselves (names that differ only in case or
    // decode alike still count once each).
    if (memo->known.size() < 4 * kImportLayerLimit) {
        memo->known.emplace_back(std::string(raw), layer);
    }
    return layer;
}

// Extrusion direction of an entity; only entities in the drawing plane are built.
struct Extrusion {
    double x = 0.0;
    double y = 0.0;
    double z = 1.0;
    bool Read(std::int32_t code, std::string_view value) {
        if (code == kGroup210) {
            ParseDxfReal(value, x);
        } else if (code == kGroup220) {
            ParseDxfReal(value, y);
        } else if (code == kGroup230) {
            ParseDxfReal(value, z);
        } else {
            return false;
        }
        return true;
    }
    bool InPlane() const { return x == 0.0 && y == 0.0; }
};

// Turns an arc into its mirror image about the Y axis, still counter-clockwise.
void MirrorArcAboutY(CArc& arc) {
    const double sx = -arc.x2;
    const double sy = arc.y2;
    const double ex = -arc.x1;
    const double ey = arc.y1;
    arc.x1 = sx;
    arc.y1 = sy;
    arc.x2 = ex;
    arc.y2 = ey;
    arc.cx = -arc.cx;
    arc.a1 = VectorAngle(sx - arc.cx, sy - arc.cy);
    arc.a2 = VectorAngle(ex - arc.cx, ey - arc.cy);
    if (arc.a2 <= arc.a1) {
        arc.a2 += kTwoPi;
    }
}

struct PolylineVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    bool bulgeGiven = false;
};

void BuildPolyline(CLayer& layer, std::vector<PolylineVertex>& vertices, bool closed,
                   double extrusionZ, std::int32_t step) {
    if (extrusionZ <= 0.0) {
        for (PolylineVertex& vertex : vertices) {
            vertex.x = -vertex.x;
        }
    }
    auto segment = [&](const PolylineVertex& from, const PolylineVertex& to) {
        const double x[2] = {from.x, to.x};
        const double y[2] = {from.y, to.y};
        if (from.bulgeGiven) {
            layer.AddBulgeArc(x, y, step, from.bulge, extrusionZ);
        } else {
            NewLine(step, to.x, to.y, layer.lines, from.x, from.y);
        }
    };
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        segment(vertices[i], vertices[i + 1]);
    }
    if (closed && !vertices.empty()) {
        segment(vertices.back(), vertices.front());
    }
}

// Counts of each element list of every layer, to take a refused file back out.
class DrawingSnapshot {
  public:
    explicit DrawingSnapshot(CLayerList& drawing)
        : drawing_(drawing),
          modified_(Workspace().DrawingModifiedFlag()),
          overflow_(drawing.layerOverflow) {
        for (const auto& layer : drawing) {
            counts_.push_back({layer->dots.GetCount(), layer->lines.GetCount(),
                               layer->circles.GetCount(), layer->arcs.GetCount(),
                               layer->refers.GetCount()});
        }
    }

    void Restore() {
        while (drawing_.GetCount() > counts_.size()) {
            drawing_.DeleteLayer(std::prev(drawing_.end()));
        }
        std::size_t index = 0;
        for (const auto& layer : drawing_) {
            const auto& count = counts_[index++];
            Truncate(layer->dots, count[0]);
            Truncate(layer->lines, count[1]);
            Truncate(layer->circles, count[2]);
            Truncate(layer->arcs, count[3]);
            Truncate(layer->refers, count[4]);
        }
        drawing_.layerOverflow = overflow_;
        Workspace().SetDrawingModifiedFlag(modified_);
    }

  private:
    template <class T>
    static void Truncate(OwningList<T>& list, std::size_t count) {
        while (list.GetCount() > count) {
            list.Items().pop_back();
        }
    }

    CLayerList& drawing_;
    std::vector<std::array<std::size_t, 5>> counts_;
    std::int32_t modified_;
    std::int32_t overflow_;
};

// iconv name of a $DWGCODEPAGE value; empty for the system code page.
std::string EncodingOfCodePage(std::string_view codePage) {
    std::string upper(codePage);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    std::string_view number;
    if (upper.starts_with("ANSI_")) {
        number = std::string_view(upper).substr(5);
    } else if (upper.starts_with("DOS")) {
        number = std::string_view(upper).substr(3);
    }
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
        return {};
    }
    // GB18030 reads everything GBK (936) holds.
    if (number == "936") {
        return "GB18030";
    }
    if (number == "950") {
        return "BIG5";
    }
    return "CP" + std::string(number);
}

// Files of version AC1021 and later hold their text in UTF-8.
bool IsUtf8Version(std::string_view version) {
    if (version.size() < 6 || !EqualNoCase(version.substr(0, 2), "AC")) {
        return false;
    }
    int number = 0;
    std::from_chars(version.data() + 2, version.data() + version.size(), number);
    return number >= 1021;
}

// Reads the HEADER variables that decide how text is decoded, up to ENTITIES;
// false when the file ends first.
bool FindEntities(CTextFile& file) {
    std::string codePageEncoding;
    bool utf8 = false;
    for (;;) {
        const int keyword = file.ReadDxfKeyword();
        if (keyword == 'Z') {
            return false;
        }
        if (keyword == 'A') {
            break;
        }
        const std::string_view token = file.TokenView();
        const bool isVersion = token == "$ACADVER";
        if (!isVersion && token != "$DWGCODEPAGE") {
            continue;
        }
        const std::int32_t code = file.ReadGroupCode(1);
        if ((code != kGroup1 && code != kGroup3) || file.ReadToken() < 0) {
            continue;
        }
        if (isVersion) {
            utf8 = IsUtf8Version(file.TokenView());
        } else {
            codePageEncoding = EncodingOfCodePage(file.TokenView());
        }
    }
    if (utf8) {
        file.SetTextEncoding("UTF-8");
    } else if (!codePageEncoding.empty()) {
        file.SetTextEncoding(codePageEncoding);
    }
    return true;
}

// An entity whose needed groups are its layer and one real number for each
// code: the layer when every needed group came and none twice (counted
// together, as the format's readers always have), else null.
template <std::size_t N>
CLayer* ReadFixedEntity(CLayerList& drawing, CTextFile& file, const std::int32_t (&codes)[N],
                        double (&values)[N], Extrusion* extrusion) {
    CLayer* layer = nullptr;
    std::size_t count = 0;
    ReadGroups(file, [&](std::int32_t code, std::string_view value) {
        if (code == kGroup8) {
            layer = DxfLayer(drawing, file);
            ++count;
            return true;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (code == codes[i]) {
                ParseDxfReal(value, values[i]);
                ++count;
                return true;
            }
        }
        if (extrusion) {
            extrusion->Read(code, value);
        }
        return true;
    });
    return count == N + 1 ? layer : nullptr;
}

// The groups LWPOLYLINE and POLYLINE share: layer, vertices with their
// bulges, extrusion.
class PolylineReader {
  public:
    PolylineReader(CLayerList& drawing, const CTextFile& file) : drawing_(drawing), file_(file) {}

    void Read(std::int32_t code, std::string_view value) {
        if (code == kGroup8) {
            layer_ = DxfLayer(drawing_, file_);
        } else if (code == kGroup10) {
            ParseDxfReal(value, pendingX_);
        } else if (code == kGroup20) {
            PolylineVertex vertex;
            vertex.x = pendingX_;
            ParseDxfReal(value, vertex.y);
            vertices_.push_back(vertex);
        } else if (code == kGroup42) {
            if (!vertices_.empty()) {
                ParseDxfReal(value, vertices_.back().bulge);
                vertices_.back().bulgeGiven = true;
            }
        } else {
            extrusion_.Read(code, value);
        }
    }

    void Build(bool closed, std::int32_t step) {
        if (layer_ && extrusion_.InPlane() && !vertices_.empty()) {
            BuildPolyline(*layer_, vertices_, closed, extrusion_.z, step);
        }
    }

  private:
    CLayerList& drawing_;
    const CTextFile& file_;
    CLayer* layer_ = nullptr;
    std::vector<PolylineVertex> vertices_;
    double pendingX_ = 0.0;
    Extrusion extrusion_;
};

}  // namespace

void ParseDxfReal(std::string_view value, double& out) {
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
    }
    if (ParsePlainDecimal(value, out)) {
        return;
    }
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error == std::errc() && end != value.data() && std::isfinite(parsed)) {
        out = parsed;
    }
}

double BSplineBasis(const double* knots, std::size_t count, std::size_t i, double t, int order) {
    if (order <= 1) {
        return i + 1 < count && knots[i] <= t && t < knots[i + 1] ? 1.0 : 0.0;
    }
    const std::size_t k = static_cast<std::size_t>(order);
    double value = 0.0;
    if (i + k - 1 < count) {
        const double denominator = knots[i + k - 1] - knots[i];
        if (denominator != 0.0) {
            value += (t - knots[i]) / denominator * BSplineBasis(knots, count, i, t, order - 1);
        }
    }
    if (i + k < count) {
        const double denominator = knots[i + k] - knots[i + 1];
        if (denominator != 0.0) {
            value +=
                (knots[i + k] - t) / denominator * BSplineBasis(knots, count, i + 1, t, order - 1);
        }
    }
    return value;
}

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
    return static_cast<float>(sum);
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

    bool Matches(const std::vector<double>& other, std::size_t k, std::size_t last) const {
        // Bitwise, so signed zeros and NaNs count as the values they are.
        return valid && order == k && lastSpan == last && knots.size() == other.size() &&
               std::memcmp(knots.data(), other.data(), other.size() * sizeof(double)) == 0;
    }

    void Fill(const std::vector<double>& source, std::size_t k, std::size_t last,
              std::size_t divisions) {
        knots = source;
        order = k;
        lastSpan = last;
        valid = true;
        spans.clear();
        basis.clear();
        const int p = static_cast<int>(k);
        for (std::size_t i = 0; i <= last; ++i) {
            if (!(knots[i] < knots[i + 1])) {
                continue;
            }
            if (i < k - 1) {
                break;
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

SplineBasisTable& LocalBasisTable() {
    thread_local SplineBasisTable table;
    return table;
}

}  // namespace

double BSplineValue(int order, std::size_t span, double t, const double* values,
                    const double* knots) {
    double basis[kMaxSplineDegree + 1];
    SpanBasis(order, span, t, knots, basis);
    return Combine(order, span, basis, values);
}

void CLayer::AddBulgeArc(const double x[2], const double y[2], std::int32_t step, double bulge,
                         double extrusionZ) {
    if (std::fabs(bulge) < 1e-6) {
        NewLine(step, x[1], y[1], lines, x[0], y[0]);
        return;
    }
    const double a = std::atan(std::fabs(bulge));
    const double chord = std::hypot(x[1] - x[0], y[1] - y[0]);
    const double mx = (x[0] + x[1]) / 2.0;
    const double my = (y[0] + y[1]) / 2.0;
    const double h = (chord / 2.0) / SlopeOfAngle(2.0 * a).value;
    double d = VectorAngle(mx - x[0], my - y[0]) + kHalfPi;
    if (bulge < 0.0) {
        d += kPi;
    }
    const double sign = extrusionZ > 0.0 ? 1.0 : -1.0;
    const double cx = mx + sign * h * std::cos(d);
    const double cy = my + sign * h * std::sin(d);
    // A bulge so large that the centre runs off to infinity makes nothing.
    if (!std::isfinite(cx) || !std::isfinite(cy)) {
        return;
    }
    const bool fromFirst = (bulge > 0.0) == (extrusionZ > 0.0);
    const int s = fromFirst ? 0 : 1;
    NewArcByPoints(step, x[s], y[s], x[1 - s], y[1 - s], arcs, cx, cy);
}

void CLayerList::ReadDxfPoint(CTextFile& file, std::int32_t step) {
    double v[2] = {};
    if (CLayer* layer = ReadFixedEntity(*this, file, {kGroup10, kGroup20}, v, nullptr)) {
        NewDot(layer->dots, v[0], v[1], step);
    }
}

void CLayerList::ReadDxfLine(CTextFile& file, std::int32_t step) {
    double v[4] = {};
    if (CLayer* layer =
            ReadFixedEntity(*this, file, {kGroup10, kGroup20, kGroup11, kGroup21}, v, nullptr)) {
        NewLine(step, v[2], v[3], layer->lines, v[0], v[1]);
    }
}

void CLayerList::ReadDxfCircle(CTextFile& file, std::int32_t step) {
    double v[3] = {};
    Extrusion extrusion;
    CLayer* layer = ReadFixedEntity(*this, file, {kGroup10, kGroup20, kGroup40}, v, &extrusion);
    if (layer && extrusion.InPlane()) {
        NewCircle(step, v[2], layer->circles, extrusion.z < 0.0 ? -v[0] : v[0], v[1]);
    }
}

void CLayerList::ReadDxfArc(CTextFile& file, std::int32_t step) {
    double v[5] = {};  // centre x, y, radius, start and end angle in degrees
    Extrusion extrusion;
    CLayer* layer = ReadFixedEntity(*this, file, {kGroup10, kGroup20, kGroup40, kGroup50, kGroup51},
                                    v, &extrusion);
    if (!layer || !extrusion.InPlane()) {
        return;
    }
    const double a1 = v[3] * kDegree;
    double a2 = v[4] * kDegree;
    if (a2 <= a1) {
        a2 += kTwoPi;
    }
    const std::size_t circlesBefore = layer->circles.GetCount();
    CArc* arc = NewArcByAngles(step, v[2], a1, a2, layer->arcs, v[0], v[1]);
    if (extrusion.z >= 0.0) {
        return;
    }
    if (arc) {
        MirrorArcAboutY(*arc);
    } else if (layer->circles.GetCount() > circlesBefore) {
        layer->circles.GetTail()->cx = -layer->circles.GetTail()->cx;
    }
}

void CLayerList::ReadDxfEllipse(CTextFile& file, std::int32_t step) {
    double v[7] = {};  // centre, major-axis end, ratio, start and end parameter
    CLayer* layer = ReadFixedEntity(
        *this, file, {kGroup10, kGroup20, kGroup11, kGroup21, kGroup40, kGroup41, kGroup42}, v,
        nullptr);
    if (!layer) {
        return;
    }
    const double a = std::hypot(v[2], v[3]);
    double t2 = v[6];
    // An elliptic arc runs counter-clockwise from its start parameter, also
    // across the zero parameter.
    if (t2 <= v[5]) {
        t2 += kTwoPi;
    }
    ApproximateEllipse(*layer, a, a * v[4], step, v[5], t2, v[0], v[1], VectorAngle(v[2], v[3]));
}

void CLayerList::ReadDxfLwPolyline(CTextFile& file, std::int32_t step) {
    PolylineReader polyline(*this, file);
    std::int32_t flags = 0;
    ReadGroups(file, [&](std::int32_t code, std::string_view value) {
        if (code == kGroup70) {
            ParseInt(value, flags);
        } else {
            polyline.Read(code, value);
        }
        return true;
    });
    polyline.Build(flags == 1, step);
}

void CLayerList::ReadDxfPolyline(CTextFile& file, std::int32_t step) {
    PolylineReader polyline(*this, file);
    bool cut = false;
    ReadGroups(file, [&](std::int32_t code, std::string_view value) {
        // A vertex keyword after another group ends the header at once.
        if (EqualNoCase(value, "VERTEX")) {
            cut = true;
            return false;
        }
        polyline.Read(code, value);
        return true;
    });
    if (!cut) {
        polyline.Build(false, step);
    }
}

void CLayerList::ReadDxfVertices(CTextFile& file, std::int32_t step) {
    CLayer* layer = nullptr;
    std::vector<ChainPoint> points;
    double pendingX = 0.0;
    for (;;) {
        const std::int32_t code = file.ReadGroupCode(1);
        if (file.EndReached() || file.ReadToken() < 0) {
            break;
        }
        const std::string_view value = file.TokenView();
        if (EqualNoCase(value, "SEQEND") || EqualNoCase(value, "ENDSEC")) {
            break;
        }
        if (code == kGroup8) {
            layer = DxfLayer(*this, file);
        } else if (code == kGroup10) {
            ParseDxfReal(value, pendingX);
        } else if (code == kGroup20) {
            double y = 0.0;
            ParseDxfReal(value, y);
            points.push_back({std::fabs(pendingX) < kSnapToZero ? 0.0 : pendingX,
                              std::fabs(y) < kSnapToZero ? 0.0 : y});
        }
    }
    if (!layer) {
        return;
    }
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        NewLine(step, points[i + 1].x, points[i + 1].y, layer->lines, points[i].x, points[i].y);
    }
}

void CLayerList::ReadDxfSpline(CTextFile& file, std::int32_t step) {
    CLayer* layer = nullptr;
    // Scratch kept from spline to spline so their buffers are not reallocated.
    thread_local std::vector<double> knots;
    thread_local std::vector<double> controlX;
    thread_local std::vector<double> controlY;
    thread_local std::vector<ChainPoint> chain;
    knots.clear();
    controlX.clear();
    controlY.clear();
    chain.clear();
    std::int32_t flags = 0;
    std::int32_t degree = 4;
    std::int32_t controlCount = 0;
    ReadGroups(file, [&](std::int32_t code, std::string_view value) {
        double number = 0.0;
        if (code == kGroup8) {
            layer = DxfLayer(*this, file);
        } else if (code == kGroup10) {
            ParseDxfReal(value, number);
            controlX.push_back(number);
        } else if (code == kGroup20) {
            ParseDxfReal(value, number);
            controlY.push_back(number);
        } else if (code == kGroup40) {
            ParseDxfReal(value, number);
            knots.push_back(number);
        } else if (code == kGroup70) {
            ParseInt(value, flags);
        } else if (code == kGroup71) {
            ParseInt(value, degree);
        } else if (code == kGroup73) {
            ParseInt(value, controlCount);
        }
        return true;
    });
    if (!layer || controlCount <= 2 || degree < 1 || degree > kMaxSplineDegree) {
        return;
    }
    // The walk stays inside what the file gave, whatever its counts say.
    const std::size_t n = std::min(controlX.size(), controlY.size());
    const std::size_t k = static_cast<std::size_t>(degree) + 1;
    if (n < k || knots.size() < k + 1) {
        return;
    }
    const std::size_t lastSpan = std::min(n - 1, knots.size() - k);
    std::size_t intervals = 0;
    for (std::size_t i = k - 1; i <= lastSpan; ++i) {
        intervals += knots[i] < knots[i + 1] ? 1 : 0;
    }
    const std::size_t divisions =
        std::clamp<std::size_t>(kMaxSplineSamples / std::max<std::size_t>(intervals, 1), 1, 50);
    const int order = static_cast<int>(k);
    // The samples' spans and basis values depend on the knots alone, and
    // drawings repeat the same knot vector spline after spline.
    SplineBasisTable& table = LocalBasisTable();
    if (!table.Matches(knots, k, lastSpan)) {
        table.Fill(knots, k, lastSpan, divisions);
    }
    chain.reserve(table.spans.size() + 1);
    for (std::size_t sample = 0; sample < table.spans.size(); ++sample) {
        // One basis serves both coordinates.
        const std::size_t i = table.spans[sample];
        const double* basis = table.basis.data() + sample * k;
        const double x = Combine(order, i, basis, controlX.data());
        const double y = Combine(order, i, basis, controlY.data());
        chain.push_back(
            {std::fabs(x) < kSnapToZero ? 0.0 : x, std::fabs(y) < kSnapToZero ? 0.0 : y});
    }
    if (chain.empty()) {
        return;
    }
    MarkDrawingModified();
    if (flags & 1) {
        chain.push_back(chain.front());
    }
    FitPointChain(*layer, Workspace().CurveFitPrecision(), chain, step);
}

int CLayerList::ReadDxfFile(const std::u16string& path, std::int32_t step, std::u16string* why) {
    CTextFile file;
    if (!file.Open(wedm::Utf16ToUtf8(path), CTextFile::modeRead)) {
        if (why) {
            *why = kCannotOpen;
        }
        return 0;
    }
    DrawingSnapshot before(*this);
    if (FindEntities(file)) {
        LayerMemoScope layerMemo(*this, file);
        for (;;) {
            const int keyword = file.ReadDxfKeyword();
            if (keyword == 'Z' || file.SawNulByte()) {
                break;
            }
            switch (keyword) {
                case 'C':
                    ReadDxfEllipse(file, step);
                    break;
                case 'D':
                    ReadDxfPoint(file, step);
                    break;
                case 'E':
                    ReadDxfPolyline(file, step);
                    break;
                case 'F':
                    ReadDxfLine(file, step);
                    break;
                case 'G':
                    ReadDxfLwPolyline(file, step);
                    break;
                case 'H':
                    ReadDxfCircle(file, step);
                    break;
                case 'I':
                    ReadDxfArc(file, step);
                    break;
                case 'J':
                    ReadDxfSpline(file, step);
                    break;
                case 'K':
                    ReadDxfVertices(file, step);
                    break;
                default:
                    break;
            }
        }
    }
    const char16_t* refusal = file.SawNulByte()   ? kNotText
                              : file.ReadFailed() ? kReadError
                                                  : nullptr;
    if (refusal) {
        before.Restore();
        if (why) {
            *why = refusal;
        }
        return 0;
    }
    if (why) {
        why->clear();
    }
    return 1;
}

}  // namespace jq
