#pragma once
// The elements the preview holds of a drawing against those opening it in the main program gives,
// for the tests and the differential fuzz targets alike. Both put what the one reader of the
// format found into their own models, so the lines, circles and arcs must be the very same
// numbers on both sides, the points as many, and the records the preview left out as many as the
// open told. Accepted differences, each from the way a side keeps what it got:
// - the preview holds a line too short to have a direction as a mark, where the open leaves it
//   out: a mark need not be opened;
// - the preview holds a circle as the arc from exactly 0 to a whole turn, where the open holds a
//   circle (and an arc of a whole turn by its angles as a circle too);
// - the open takes a circle's centre within 1e-6 of zero as zero: both are compared so;
// - the preview keeps of the points only their count;
// - the preview passes a native drawing's marks over: the marks the open could not make, which
//   it tells with the rest, are no records the preview left out.
// The curves of a DXF file (ELLIPSE, SPLINE) each side approximates in its own way, the open with
// arcs fitted within its curve-fit precision, the preview with sampled lines and arcs: each curve
// must be drawn the same, point by point along every piece, within a tolerance of its own size.

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "JQ/model/dxf_reader.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/workspace_services.h"
#include "Pikmor/file_type.h"
#include "Pikmor/preview_geometry.h"
#include "Pikmor/preview_model.h"
#include "include/testing/recording_sink.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "wedm/ascii_case.h"
#include "wedm/drawable.h"
#include "wedm/dxf_tokens.h"
#include "wedm/dxf_values.h"
#include "wedm/native_drawing.h"

namespace suite::testing {

// An element as a side holds it: a line by its ends as given; an arc by its ends, its angles,
// centre and radius; a circle by its centre and radius.
struct Element {
    enum Kind { kLine, kCircle, kArc } kind;
    // Line: x1 y1 x2 y2. Arc: x1 y1 x2 y2 a1 a2 cx cy r. Circle: cx cy r at 6 7 8.
    std::array<double, 9> v{};
    bool mark = false;  // a previewed line too short to have a direction

    static Element Line(double x1, double y1, double x2, double y2) {
        return {kLine, {x1, y1, x2, y2}};
    }
    static Element Circle(double cx, double cy, double r) {
        return {kCircle, {0, 0, 0, 0, 0, 0, wedm::SnapNearZero(cx), wedm::SnapNearZero(cy), r}};
    }
    static Element Arc(double x1, double y1, double x2, double y2, double a1, double a2, double cx,
                       double cy, double r) {
        return {kArc, {x1, y1, x2, y2, a1, a2, cx, cy, r}};
    }
};

// Exact order and equality: every value bit for bit, the mark aside.
inline std::strong_ordering Order(const Element& a, const Element& b) {
    if (a.kind != b.kind) {
        return a.kind <=> b.kind;
    }
    for (std::size_t i = 0; i < a.v.size(); ++i) {
        const std::strong_ordering o = std::strong_order(a.v[i], b.v[i]);
        if (o != 0) {
            return o;
        }
    }
    return std::strong_ordering::equal;
}

inline std::vector<Element> PreviewElements(const pikmor::PreviewModel& model) {
    std::vector<Element> elements;
    elements.reserve(model.lines.size() + model.arcs.size());
    for (const pikmor::CLine& l : model.lines) {
        Element e = Element::Line(l.x1, l.y1, l.x2, l.y2);
        e.mark = l.angle == pikmor::kShortLineAngle;
        elements.push_back(e);
    }
    for (const pikmor::CArc& a : model.arcs) {
        elements.push_back(a.a1 == 0.0 && a.a2 == pikmor::kTwoPi
                               ? Element::Circle(a.cx, a.cy, a.r)
                               : Element::Arc(a.x1, a.y1, a.x2, a.y2, a.a1, a.a2, a.cx, a.cy, a.r));
    }
    return elements;
}

inline std::vector<Element> OpenedElements(const jq::CLayerList& drawing) {
    std::vector<Element> elements;
    for (const auto& layer : drawing) {
        for (const auto& l : layer->lines) {
            elements.push_back(Element::Line(l->x1, l->y1, l->x2, l->y2));
        }
        for (const auto& c : layer->circles) {
            elements.push_back(Element::Circle(c->cx, c->cy, c->r));
        }
        for (const auto& a : layer->arcs) {
            elements.push_back(
                Element::Arc(a->x1, a->y1, a->x2, a->y2, a->a1, a->a2, a->cx, a->cy, a->r));
        }
    }
    return elements;
}

inline std::size_t OpenedPoints(const jq::CLayerList& drawing) {
    std::size_t points = 0;
    for (const auto& layer : drawing) {
        points += static_cast<std::size_t>(layer->dots.GetCount());
    }
    return points;
}

inline std::string Describe(const Element& e) {
    std::string text = e.kind == Element::kLine     ? "line"
                       : e.kind == Element::kCircle ? "circle"
                                                    : "arc";
    const std::size_t from = e.kind == Element::kCircle ? 6 : 0;
    const std::size_t to = e.kind == Element::kLine ? 4 : 9;
    for (std::size_t i = from; i < to; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, " %.17g", e.v[i]);
        text += number;
    }
    return text;
}

// `from` and `in` as sorted multisets: what of `from` has no equal of its own in `in`, and what
// of `in` is left over.
struct Unpaired {
    std::vector<Element> from;
    std::vector<Element> in;
};
inline Unpaired Pair(std::vector<Element> from, std::vector<Element> in) {
    const auto less = [](const Element& a, const Element& b) { return Order(a, b) < 0; };
    std::sort(from.begin(), from.end(), less);
    std::sort(in.begin(), in.end(), less);
    Unpaired left;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < from.size() || j < in.size()) {
        const std::strong_ordering o = i == from.size() ? std::strong_ordering::greater
                                       : j == in.size() ? std::strong_ordering::less
                                                        : Order(from[i], in[j]);
        if (o == 0) {
            ++i;
            ++j;
        } else if (o < 0) {
            left.from.push_back(from[i++]);
        } else {
            left.in.push_back(in[j++]);
        }
    }
    return left;
}

// The elements of `all` that `part` does not hold, equal for equal.
inline std::vector<Element> Without(std::vector<Element> all, std::vector<Element> part) {
    return Pair(std::move(all), std::move(part)).from;
}

// Every element one side holds and the other lacks, exactly, described as
// "previewed, not opened: line 0 0 1 1" or "opened, not previewed: ...". A mark needs no partner.
inline std::vector<std::string> ElementsThatDiffer(const std::vector<Element>& previewed,
                                                   const std::vector<Element>& opened) {
    std::vector<std::string> differences;
    const Unpaired left = Pair(previewed, opened);
    for (const Element& e : left.from) {
        if (!e.mark) {
            differences.push_back("previewed, not opened: " + Describe(e));
        }
    }
    for (const Element& e : left.in) {
        differences.push_back("opened, not previewed: " + Describe(e));
    }
    return differences;
}

// How many records the open told it left out, from the messages it showed.
inline std::size_t ToldLeftOut(const std::vector<std::pair<std::u16string, std::int32_t>>& shown) {
    // The message as the readers word it, for one record: its text round the number.
    const std::u16string one = jq::import_support::SkippedElementsText(1);
    const std::size_t at = one.find(u'1');
    const std::u16string before = one.substr(0, at);
    const std::u16string after = one.substr(at + 1);
    std::size_t told = 0;
    for (const auto& [text, type] : shown) {
        for (std::size_t end = text.find(after); end != std::u16string::npos;
             end = text.find(after, end + after.size())) {
            std::size_t begin = end;
            while (begin > 0 && text[begin - 1] >= u'0' && text[begin - 1] <= u'9') {
                --begin;
            }
            if (begin < end && begin >= before.size() &&
                text.compare(begin - before.size(), before.size(), before) == 0) {
                told += std::stoull(std::string(text.begin() + static_cast<std::ptrdiff_t>(begin),
                                                text.begin() + static_cast<std::ptrdiff_t>(end)));
            }
        }
    }
    return told;
}

// The points both sides got, and the records the preview left out against those the open told.
inline std::vector<std::string> CountsThatDiffer(const pikmor::PreviewModel& model,
                                                 std::size_t openedPoints, std::size_t told) {
    std::vector<std::string> differences;
    if (model.points != openedPoints) {
        differences.push_back("points: previewed " + std::to_string(model.points) + ", opened " +
                              std::to_string(openedPoints));
    }
    if (model.leftOut != told) {
        differences.push_back("left out: previewed " + std::to_string(model.leftOut) +
                              ", told by the open " + std::to_string(told));
    }
    return differences;
}

// ---- curves ----

// The point of a piece at `t` from 0 (its start) to 1 (its end); a circle from angle 0 round.
inline std::pair<double, double> PointAlong(const Element& e, double t) {
    const auto& v = e.v;
    if (e.kind == Element::kLine) {
        return {v[0] + t * (v[2] - v[0]), v[1] + t * (v[3] - v[1])};
    }
    if (e.kind == Element::kArc && (t == 0.0 || t == 1.0)) {
        return t == 0.0 ? std::pair{v[0], v[1]} : std::pair{v[2], v[3]};
    }
    const double angle =
        e.kind == Element::kCircle ? 2 * std::numbers::pi * t : v[4] + t * (v[5] - v[4]);
    return {v[6] + v[8] * std::cos(angle), v[7] + v[8] * std::sin(angle)};
}

inline double LengthOf(const Element& e) {
    const auto& v = e.v;
    return e.kind == Element::kLine  ? std::hypot(v[2] - v[0], v[3] - v[1])
           : e.kind == Element::kArc ? v[8] * (v[5] - v[4])
                                     : 2 * std::numbers::pi * v[8];
}

// How far the point lies from the piece (a line as its segment, an arc or circle as its curve).
inline double DistanceTo(const Element& e, double x, double y) {
    const auto& v = e.v;
    if (e.kind == Element::kLine) {
        const double dx = v[2] - v[0];
        const double dy = v[3] - v[1];
        const double length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0 ? std::clamp(((x - v[0]) * dx + (y - v[1]) * dy) / length2, 0.0, 1.0) : 0.0;
        return std::hypot(x - (v[0] + t * dx), y - (v[1] + t * dy));
    }
    const double fromCentre = std::fabs(std::hypot(x - v[6], y - v[7]) - v[8]);
    if (e.kind == Element::kCircle) {
        return fromCentre;
    }
    // Within the sweep the distance to the circle, else to the nearer end.
    const double along =
        std::remainder(std::atan2(y - v[7], x - v[6]) - v[4], 2 * std::numbers::pi);
    const double turned = along < 0 ? along + 2 * std::numbers::pi : along;
    if (turned <= v[5] - v[4]) {
        return fromCentre;
    }
    return std::min(std::hypot(x - v[0], y - v[1]), std::hypot(x - v[2], y - v[3]));
}

// Left, bottom, right, top: a line's ends; an arc's ends and the points of its circle on the
// axes through its centre that it passes.
inline std::array<double, 4> BoxOf(const Element& e) {
    const auto& v = e.v;
    if (e.kind == Element::kLine) {
        return {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                std::max(v[1], v[3])};
    }
    if (e.kind == Element::kCircle) {
        return {v[6] - v[8], v[7] - v[8], v[6] + v[8], v[7] + v[8]};
    }
    std::array<double, 4> box = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                                 std::max(v[1], v[3])};
    for (int quarter = -8; quarter <= 16; ++quarter) {
        const double angle = quarter * std::numbers::pi / 2;
        if (angle > v[4] && angle < v[5]) {
            const double x = v[6] + v[8] * std::cos(angle);
            const double y = v[7] + v[8] * std::sin(angle);
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                   std::max(box[3], y)};
        }
    }
    return box;
}

// The box of all the pieces; all zero for none.
inline std::array<double, 4> BoxOf(const std::vector<Element>& elements) {
    std::array<double, 4> all = {0, 0, 0, 0};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::array<double, 4> b = BoxOf(elements[i]);
        all = i == 0 ? b
                     : std::array<double, 4>{std::min(all[0], b[0]), std::min(all[1], b[1]),
                                             std::max(all[2], b[2]), std::max(all[3], b[3])};
    }
    return all;
}

// Pieces by the cells of a grid that points along them fall into, so that the pieces near a
// point are found without a walk over all of them; a piece along too many cells is looked at for
// every point.
class PieceGrid {
  public:
    PieceGrid(const std::vector<Element>& pieces, double limit) : pieces_(pieces) {
        const std::array<double, 4> all = BoxOf(pieces);
        cell_ = std::max({limit, 1e-3, (all[2] - all[0]) / 256, (all[3] - all[1]) / 256});
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // Points no more than a cell apart: every point of the piece lies within half a cell
            // of one of them.
            const double steps = std::ceil(LengthOf(pieces[i]) / cell_);
            if (!(steps <= kMostSteps)) {
                wide_.push_back(i);
                continue;
            }
            const int n = std::max(1, static_cast<int>(steps));
            for (int step = 0; step <= n; ++step) {
                const auto [x, y] = PointAlong(pieces[i], static_cast<double>(step) / n);
                std::vector<std::size_t>& cell = cells_[Key(x, y)];
                if (cell.empty() || cell.back() != i) {
                    cell.push_back(i);
                }
            }
        }
    }

    bool AnyWithin(double x, double y, double limit) const {
        const auto near = [&](std::size_t i) { return DistanceTo(pieces_[i], x, y) <= limit; };
        if (std::any_of(wide_.begin(), wide_.end(), near)) {
            return true;
        }
        // The point's own cell first, where a piece near it mostly is.
        const auto nearIn = [&](std::pair<long long, long long> key) {
            const auto found = cells_.find(key);
            return found != cells_.end() &&
                   std::any_of(found->second.begin(), found->second.end(), near);
        };
        const std::pair<long long, long long> own = Key(x, y);
        if (nearIn(own)) {
            return true;
        }
        const double reach = limit + cell_;
        const double x0 = std::floor((x - reach) / cell_);
        const double x1 = std::floor((x + reach) / cell_);
        const double y0 = std::floor((y - reach) / cell_);
        const double y1 = std::floor((y + reach) / cell_);
        if (!((x1 - x0 + 1) * (y1 - y0 + 1) <= 4096)) {
            return std::any_of(pieces_.begin(), pieces_.end(),
                               [&](const Element& e) { return DistanceTo(e, x, y) <= limit; });
        }
        for (double cx = x0; cx <= x1; ++cx) {
            for (double cy = y0; cy <= y1; ++cy) {
                const std::pair<long long, long long> key = {static_cast<long long>(cx),
                                                             static_cast<long long>(cy)};
                if (key != own && nearIn(key)) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    static constexpr double kMostSteps = 4096;

    struct KeyHash {
        std::size_t operator()(const std::pair<long long, long long>& key) const {
            return std::hash<long long>()(key.first * 1000003 ^ key.second);
        }
    };

    std::pair<long long, long long> Key(double x, double y) const {
        return {static_cast<long long>(std::floor(x / cell_)),
                static_cast<long long>(std::floor(y / cell_))};
    }

    const std::vector<Element>& pieces_;
    double cell_ = 1;
    std::unordered_map<std::pair<long long, long long>, std::vector<std::size_t>, KeyHash> cells_;
    std::vector<std::size_t> wide_;
};

// Points a piece is checked at: its ends and between them.
inline constexpr int kStepsAlongPiece = 4;

// One curve as each side drew it. Its tolerances are its own: the open fits within its
// curve-fit precision the points it samples, at most kMaxSplineSamples a curve, so where a curve
// jumps (a knot repeated beyond its degree) its chord across the jump starts up to one sample
// step before the preview's; the preview's pieces cut across the curve between their ends, by no
// more than a hundredth of the curve's size. Every point along each piece of one side lies that
// near the other side's drawing; the ends of the preview's pieces, on the curve itself, within
// the open's precision.
inline std::vector<std::string> CurveThatDiffers(const std::vector<Element>& previewed,
                                                 const std::vector<Element>& opened,
                                                 double precision) {
    std::vector<std::string> differences;
    if (previewed.empty() != opened.empty()) {
        differences.push_back(previewed.empty() ? "curve opened, not previewed"
                                                : "curve previewed, not opened");
        return differences;
    }
    const std::array<double, 4> box = BoxOf(opened);
    const double size = std::max(box[2] - box[0], box[3] - box[1]);
    double length = 0;
    for (const Element& e : opened) {
        length += LengthOf(e);
    }
    const double near =
        4 * precision + 1e-6 + 2 * length / static_cast<double>(jq::kMaxSplineSamples);
    const double sag = std::max(near, 0.01 * size);
    const auto check = [&](const std::vector<Element>& from, const std::vector<Element>& to,
                           double endLimit, const char* what) {
        const PieceGrid grid(to, sag);
        for (const Element& e : from) {
            for (int step = 0; step <= kStepsAlongPiece; ++step) {
                const bool end = step == 0 || step == kStepsAlongPiece;
                const auto [x, y] = PointAlong(e, static_cast<double>(step) / kStepsAlongPiece);
                if (!grid.AnyWithin(x, y, end ? endLimit : sag)) {
                    char at[64];
                    std::snprintf(at, sizeof at, " (at %.17g %.17g)", x, y);
                    differences.push_back(what + Describe(e) + at);
                    break;
                }
            }
        }
    };
    check(previewed, opened, near, "previewed curve, not opened: ");
    check(opened, previewed, sag, "opened curve, not previewed: ");
    return differences;
}

// Where the name of every ELLIPSE and SPLINE that a group 0 gives ends, in file order: the file's
// text split into groups by the tokenizer both readers split it with.
inline std::vector<std::size_t> DxfCurveNameEnds(std::string_view bytes) {
    std::vector<std::size_t> ends;
    wedm::dxf::Tokens tokens(wedm::dxf::TextOf(bytes));
    for (;;) {
        std::int32_t code = -1;
        if (tokens.ReadCode(code) != wedm::dxf::Tokens::CodeLine::kCode || tokens.ReadValue() < 0) {
            return ends;
        }
        const std::string_view name = wedm::dxf::NameOf(tokens.Token());
        if (code == 0 &&
            (wedm::EqualNoCase(name, "ELLIPSE") || wedm::EqualNoCase(name, "SPLINE"))) {
            ends.push_back(static_cast<std::size_t>(name.data() - bytes.data()) + name.size() - 1);
        }
    }
}

// The bytes with the curves of `from` up to `to` (as DxfCurveNameEnds gives them) kept, every
// other curve turned into an entity no reader draws (its name's last letter made Q).
inline std::string WithCurvesKept(std::string bytes, const std::vector<std::size_t>& nameEnds,
                                  std::size_t from, std::size_t to) {
    for (std::size_t i = 0; i < nameEnds.size(); ++i) {
        if (i < from || i >= to) {
            bytes[nameEnds[i]] = 'Q';
        }
    }
    return bytes;
}

// The drawing information texts the preview shows against those the open put into the drawing.
// A drawing that holds no title shows the file's name in the preview.
inline std::vector<std::string> InfoThatDiffers(const pikmor::PreviewModel& model,
                                                const jq::CLayerList& drawing,
                                                const std::u16string& path) {
    const jq::DrawingInfo& info = drawing.info;
    const std::pair<const std::u16string&, const std::u16string&> texts[] = {
        {model.writer, info.writer},
        {model.user, info.customer},
        {model.material, info.material},
        {model.remark, info.remark},
    };
    const char* names[] = {"writer", "customer", "material", "remark"};
    std::vector<std::string> differences;
    const bool titleShown = model.title == info.title ||
                            (info.title.empty() && model.title == pikmor::TitleOfPath(path));
    if (!titleShown) {
        differences.push_back("title differs");
    }
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        if (texts[i].first != texts[i].second) {
            differences.push_back(std::string(names[i]) + " differs");
        }
    }
    return differences;
}

// The drawing as the main program opens it: into a fresh drawing whose one layer takes the
// formats that read into a layer. False where the open refused the file.
inline bool OpenAsMainProgram(const std::u16string& path, jq::CLayerList& drawing) {
    jq::CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    layer->arcs.pairedCircles = &layer->circles;
    return drawing.OpenDrawingByType(path, layer) != jq::FileRead::kRefused;
}

// The marks a native drawing holds.
inline std::size_t NativeMarks(const std::filesystem::path& file) {
    class Marks : public wedm::native::Visitor {
      public:
        void Mark(const wedm::native::MarkRecord&) override { ++count; }
        wedm::ElementSink& Layer(const wedm::native::LayerFields&) override { return elements; }

        std::size_t count = 0;
        wedm::testing::RecordingSink elements;
    };
    wedm::FileBytes bytes;
    Marks marks;
    if (bytes.Read(file) == wedm::FileBytes::Result::kRead) {
        wedm::native::ReadDrawing(bytes.View(), marks);
    }
    return marks.count;
}

// A file as each side read it: the preview's elements, the open's, and the records the open told
// it left out of those the preview reads: the preview passes a native drawing's marks over, the
// open tells those it could not make among the rest.
struct BothReads {
    pikmor::PreviewModel model;
    jq::CLayerList drawing;
    std::size_t told = 0;
};

inline void ReadBoth(const std::u16string& path, BothReads& read) {
    pikmor::LoadDrawingFile(path, read.model, {});
    // The open's messages are its own, whatever the caller's workspace records.
    jq::testing::FakeWorkspace workspace;
    OpenAsMainProgram(path, read.drawing);
    read.told = ToldLeftOut(workspace.shownMessages);
    const std::filesystem::path file(wedm::Utf16ToUtf8(path));
    if (wedm::EqualNoCase(file.extension().string(), ".jq")) {
        const std::size_t held = NativeMarks(file);
        const std::size_t made = static_cast<std::size_t>(read.drawing.marks.GetCount());
        read.told -= std::min(read.told, held > made ? held - made : 0);
    }
}

// Curves read at once at most, each alone: a file of more has its curves taken in as many runs
// of neighbours.
inline constexpr std::size_t kMostCurveReads = 16;

// The curves of a DXF file, each run of them read with the others renamed away: what each side
// drew beyond the plain entities' elements.
inline std::vector<std::string> DxfCurvesThatDiffer(const std::filesystem::path& file,
                                                    const std::string& bytes,
                                                    const std::vector<std::size_t>& nameEnds,
                                                    const BothReads& plain) {
    const std::vector<Element> plainPreviewed = PreviewElements(plain.model);
    const std::vector<Element> plainOpened = OpenedElements(plain.drawing);
    const double precision = jq::Workspace().CurveFitPrecision();
    const std::filesystem::path partFile = file.string() + ".curve.dxf";
    const std::size_t curves = nameEnds.size();
    const std::size_t runs = std::min(curves, kMostCurveReads);
    std::vector<std::string> differences;
    for (std::size_t run = 0; run < runs; ++run) {
        const std::size_t from = curves * run / runs;
        const std::size_t to = curves * (run + 1) / runs;
        {
            std::ofstream out(partFile, std::ios::binary);
            out << WithCurvesKept(bytes, nameEnds, from, to);
        }
        BothReads part;
        ReadBoth(wedm::Utf8ToUtf16(partFile.string()), part);
        for (std::string& d :
             CurveThatDiffers(Without(PreviewElements(part.model), plainPreviewed),
                              Without(OpenedElements(part.drawing), plainOpened), precision)) {
            differences.push_back("curve " + std::to_string(from + 1) + ": " + std::move(d));
        }
    }
    std::filesystem::remove(partFile);
    return differences;
}

// The file previewed as the file dialog previews it and opened as the main program opens it: every
// difference beyond the accepted ones; with `withInfo` the information texts too. A DXF file's
// curves are set apart: the rest must give the same elements, each curve the same points.
inline std::vector<std::string> DrawingsThatDiffer(const std::u16string& path,
                                                   bool withInfo = false) {
    BothReads whole;
    ReadBoth(path, whole);
    std::vector<std::string> differences;
    if (withInfo) {
        differences = InfoThatDiffers(whole.model, whole.drawing, path);
    }
    const auto add = [&](std::vector<std::string> more) {
        std::move(more.begin(), more.end(), std::back_inserter(differences));
    };
    add(CountsThatDiffer(whole.model, OpenedPoints(whole.drawing), whole.told));
    const std::filesystem::path file(wedm::Utf16ToUtf8(path));
    std::vector<std::size_t> nameEnds;
    std::string bytes;
    if (wedm::EqualNoCase(file.extension().string(), ".dxf")) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        nameEnds = DxfCurveNameEnds(bytes);
    }
    if (nameEnds.empty()) {
        add(ElementsThatDiffer(PreviewElements(whole.model), OpenedElements(whole.drawing)));
        return differences;
    }
    const std::filesystem::path plainFile = file.string() + ".plain.dxf";
    {
        std::ofstream out(plainFile, std::ios::binary);
        out << WithCurvesKept(bytes, nameEnds, 0, 0);
    }
    BothReads plain;
    ReadBoth(wedm::Utf8ToUtf16(plainFile.string()), plain);
    std::filesystem::remove(plainFile);
    add(ElementsThatDiffer(PreviewElements(plain.model), OpenedElements(plain.drawing)));
    add(DxfCurvesThatDiffer(file, bytes, nameEnds, plain));
    return differences;
}

}  // namespace suite::testing
