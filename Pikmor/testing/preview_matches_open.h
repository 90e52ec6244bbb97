#pragma once
// The elements the preview holds of a drawing against those opening it in the main program gives,
// each way round, for the tests and the differential fuzz targets alike. Accepted differences:
// the preview draws no points, holds a line too short to have a direction as a mark where the open
// leaves it out, and holds a full-turn arc where the open holds a circle. The curves of a DXF file
// (ELLIPSE, SPLINE) each side approximates in its own way, the open with arcs fitted within its
// curve-fit precision, the preview with sampled lines and arcs of its own: those must draw the same
// curves, point by point, not with the same elements.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/dxf_reader.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "Pikmor/file_type.h"
#include "Pikmor/preview_geometry.h"
#include "Pikmor/preview_model.h"
#include "platform/text_codec.h"
#include "wedm/ascii_case.h"
#include "wedm/dxf_values.h"

namespace pikmor::testing {

// A line by its ends, either way round; a circle by centre and radius; an arc also by its
// counter-clockwise ends and its sweep.
struct Shape {
    enum Kind { kLine, kCircle, kArc } kind;
    double v[8];
    bool mark = false;  // a previewed line too short to have a direction
};

inline bool Near(double a, double b) {
    return std::fabs(a - b) <= 1e-3 * std::max(1.0, std::fabs(a));
}

inline int ValueCount(Shape::Kind kind) {
    return kind == Shape::kLine ? 4 : kind == Shape::kCircle ? 3 : 8;
}

inline bool Same(const Shape& a, const Shape& b) {
    if (a.kind != b.kind) {
        return false;
    }
    const auto all = [&](std::initializer_list<int> ai, std::initializer_list<int> bi) {
        auto j = bi.begin();
        for (const int i : ai) {
            if (!Near(a.v[i], b.v[*j++])) {
                return false;
            }
        }
        return true;
    };
    switch (a.kind) {
        case Shape::kLine:
            return all({0, 1, 2, 3}, {0, 1, 2, 3}) || all({0, 1, 2, 3}, {2, 3, 0, 1});
        case Shape::kCircle:
            return all({0, 1, 2}, {0, 1, 2});
        default:
            return all({0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7});
    }
}

inline std::vector<Shape> PreviewShapes(const PreviewModel& model) {
    std::vector<Shape> shapes;
    for (const CLine& l : model.lines) {
        shapes.push_back({Shape::kLine, {l.x1, l.y1, l.x2, l.y2}, l.angle == kShortLineAngle});
    }
    for (const CArc& a : model.arcs) {
        // The preview holds a circle as the arc from exactly 0 to exactly a whole turn; an arc a
        // rounding step short of a turn is an arc, as the open holds it.
        if (a.a1 == 0.0 && a.a2 == kTwoPi) {
            shapes.push_back({Shape::kCircle, {a.cx, a.cy, a.r}});
        } else {
            shapes.push_back({Shape::kArc, {a.cx, a.cy, a.r, a.x1, a.y1, a.x2, a.y2, a.a2 - a.a1}});
        }
    }
    return shapes;
}

inline std::vector<Shape> OpenedShapes(const jq::CLayerList& drawing) {
    std::vector<Shape> shapes;
    for (const auto& layer : drawing) {
        for (const auto& l : layer->lines) {
            shapes.push_back({Shape::kLine, {l->x1, l->y1, l->x2, l->y2}});
        }
        for (const auto& c : layer->circles) {
            shapes.push_back({Shape::kCircle, {c->cx, c->cy, c->r}});
        }
        for (const auto& a : layer->arcs) {
            shapes.push_back(
                {Shape::kArc, {a->cx, a->cy, a->r, a->x1, a->y1, a->x2, a->y2, a->a2 - a->a1}});
        }
    }
    return shapes;
}

inline std::string Describe(const Shape& s) {
    std::string text = s.kind == Shape::kLine     ? "line"
                       : s.kind == Shape::kCircle ? "circle"
                                                  : "arc";
    for (int i = 0; i < ValueCount(s.kind); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, " %.17g", s.v[i]);
        text += number;
    }
    return text;
}

// The shapes of `from` without a match of their own in `in`.
inline std::vector<Shape> Unmatched(const std::vector<Shape>& from, std::vector<Shape> in) {
    std::vector<Shape> left;
    for (const Shape& s : from) {
        const auto match =
            std::find_if(in.begin(), in.end(), [&](const Shape& t) { return Same(s, t); });
        if (match == in.end()) {
            left.push_back(s);
        } else {
            in.erase(match);
        }
    }
    return left;
}

// Every element one side holds and the other lacks, accepted differences aside, described as
// "previewed, not opened: line 0 0 1 1" or "opened, not previewed: ...".
inline std::vector<std::string> ElementsThatDiffer(const PreviewModel& model,
                                                   const jq::CLayerList& drawing) {
    // A mark stands for a line the open leaves out: it has no partner, and within the matching's
    // tolerance it would take a nearby line's.
    std::vector<Shape> previewed = PreviewShapes(model);
    std::erase_if(previewed, [](const Shape& s) { return s.mark; });
    const std::vector<Shape> opened = OpenedShapes(drawing);
    std::vector<std::string> differences;
    for (const Shape& s : Unmatched(previewed, opened)) {
        differences.push_back("previewed, not opened: " + Describe(s));
    }
    for (const Shape& s : Unmatched(opened, previewed)) {
        differences.push_back("opened, not previewed: " + Describe(s));
    }
    return differences;
}

// A DXF file's bytes with the name of every ELLIPSE and SPLINE that a group 0 gives turned into one
// no reader draws (its last letter made Q), all else as it was: what both sides draw of the rest.
inline std::string WithoutDxfCurves(std::string bytes) {
    const auto lineEnd = [&](std::size_t from) {
        const std::size_t end = bytes.find_first_of("\r\n", from);
        return end == std::string::npos ? bytes.size() : end;
    };
    const auto nextLine = [&](std::size_t end) {
        return end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() &&
                       bytes[end + 1] == '\n'
                   ? end + 2
                   : end + 1;
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = lineEnd(at);
        std::int32_t code = -1;
        if (end < bytes.size() && wedm::dxf::ParseGroupCode(bytes.substr(at, end - at), code) &&
            code == 0) {
            const std::size_t nameAt = nextLine(end);
            const std::size_t nameEnd = lineEnd(nameAt);
            std::size_t first = nameAt;
            while (first < nameEnd && (bytes[first] == ' ' || bytes[first] == '\t')) {
                ++first;
            }
            const std::string_view name =
                wedm::dxf::NameOf(std::string_view(bytes).substr(first, nameEnd - first));
            if (wedm::EqualNoCase(name, "ELLIPSE") || wedm::EqualNoCase(name, "SPLINE")) {
                bytes[first + name.size() - 1] = 'Q';
            }
        }
        at = nextLine(end);
    }
    return bytes;
}

// How far the point lies from the shape (a line as its segment, an arc or circle as its curve).
inline double DistanceTo(const Shape& s, double x, double y) {
    if (s.kind == Shape::kLine) {
        const double dx = s.v[2] - s.v[0];
        const double dy = s.v[3] - s.v[1];
        const double length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0 ? std::clamp(((x - s.v[0]) * dx + (y - s.v[1]) * dy) / length2, 0.0, 1.0)
                        : 0.0;
        return std::hypot(x - (s.v[0] + t * dx), y - (s.v[1] + t * dy));
    }
    const double fromCentre = std::fabs(std::hypot(x - s.v[0], y - s.v[1]) - s.v[2]);
    if (s.kind == Shape::kCircle) {
        return fromCentre;
    }
    // Within the sweep the distance to the circle, else to the nearer end.
    const double start = std::atan2(s.v[4] - s.v[1], s.v[3] - s.v[0]);
    double along = std::atan2(y - s.v[1], x - s.v[0]) - start;
    while (along < 0) {
        along += 2 * std::numbers::pi;
    }
    if (along <= s.v[7]) {
        return fromCentre;
    }
    return std::min(std::hypot(x - s.v[3], y - s.v[4]), std::hypot(x - s.v[5], y - s.v[6]));
}

// The points a shape is drawn through at its ends (a circle: its quarter points).
inline std::vector<std::pair<double, double>> EndsOf(const Shape& s) {
    if (s.kind == Shape::kLine) {
        return {{s.v[0], s.v[1]}, {s.v[2], s.v[3]}};
    }
    if (s.kind == Shape::kCircle) {
        return {{s.v[0] + s.v[2], s.v[1]},
                {s.v[0], s.v[1] + s.v[2]},
                {s.v[0] - s.v[2], s.v[1]},
                {s.v[0], s.v[1] - s.v[2]}};
    }
    return {{s.v[3], s.v[4]}, {s.v[5], s.v[6]}};
}

// Left, bottom, right, top: a line's ends; an arc's ends and the points of its circle on
// the axes through its centre that it passes.
inline std::array<double, 4> BoxOf(const Shape& s) {
    if (s.kind == Shape::kLine) {
        return {std::min(s.v[0], s.v[2]), std::min(s.v[1], s.v[3]), std::max(s.v[0], s.v[2]),
                std::max(s.v[1], s.v[3])};
    }
    std::array<double, 4> box = {s.v[0] - s.v[2], s.v[1] - s.v[2], s.v[0] + s.v[2],
                                 s.v[1] + s.v[2]};
    if (s.kind == Shape::kCircle) {
        return box;
    }
    box = {std::min(s.v[3], s.v[5]), std::min(s.v[4], s.v[6]), std::max(s.v[3], s.v[5]),
           std::max(s.v[4], s.v[6])};
    const double start = std::atan2(s.v[4] - s.v[1], s.v[3] - s.v[0]);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double angle = quarter * std::numbers::pi / 2;
        double along = angle - start;
        while (along < 0) {
            along += 2 * std::numbers::pi;
        }
        while (along >= 2 * std::numbers::pi) {
            along -= 2 * std::numbers::pi;
        }
        if (along <= s.v[7]) {
            const double x = s.v[0] + s.v[2] * std::cos(angle);
            const double y = s.v[1] + s.v[2] * std::sin(angle);
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                   std::max(box[3], y)};
        }
    }
    return box;
}

// The box of all the shapes; all zero for none.
inline std::array<double, 4> BoxOf(const std::vector<Shape>& shapes) {
    std::array<double, 4> all = {0, 0, 0, 0};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const std::array<double, 4> b = BoxOf(shapes[i]);
        all = i == 0 ? b
                     : std::array<double, 4>{std::min(all[0], b[0]), std::min(all[1], b[1]),
                                             std::max(all[2], b[2]), std::max(all[3], b[3])};
    }
    return all;
}

// Shapes by the cells of a grid their boxes cover, so that the shapes near a point are found
// without a walk over all of them; a shape over too many cells is looked at for every point.
class ShapeGrid {
  public:
    ShapeGrid(const std::vector<Shape>& shapes, double limit) : shapes_(shapes) {
        const std::array<double, 4> all = BoxOf(shapes);
        cell_ = std::max({limit, 1e-3, (all[2] - all[0]) / 256, (all[3] - all[1]) / 256});
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const std::array<double, 4> b = BoxOf(shapes[i]);
            const double x0 = std::floor(b[0] / cell_);
            const double y0 = std::floor(b[1] / cell_);
            const double x1 = std::floor(b[2] / cell_);
            const double y1 = std::floor(b[3] / cell_);
            if (!((x1 - x0 + 1) * (y1 - y0 + 1) <= 1024)) {
                wide_.push_back(i);
                continue;
            }
            for (double x = x0; x <= x1; ++x) {
                for (double y = y0; y <= y1; ++y) {
                    cells_[{static_cast<long long>(x), static_cast<long long>(y)}].push_back(i);
                }
            }
        }
    }

    bool AnyWithin(double x, double y, double limit) const {
        const auto near = [&](std::size_t i) { return DistanceTo(shapes_[i], x, y) <= limit; };
        if (std::any_of(wide_.begin(), wide_.end(), near)) {
            return true;
        }
        const double x0 = std::floor((x - limit) / cell_);
        const double x1 = std::floor((x + limit) / cell_);
        const double y0 = std::floor((y - limit) / cell_);
        const double y1 = std::floor((y + limit) / cell_);
        if (!((x1 - x0 + 1) * (y1 - y0 + 1) <= 4096)) {
            return std::any_of(shapes_.begin(), shapes_.end(),
                               [&](const Shape& s) { return DistanceTo(s, x, y) <= limit; });
        }
        for (double cx = x0; cx <= x1; ++cx) {
            for (double cy = y0; cy <= y1; ++cy) {
                const auto found =
                    cells_.find({static_cast<long long>(cx), static_cast<long long>(cy)});
                if (found != cells_.end() &&
                    std::any_of(found->second.begin(), found->second.end(), near)) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    const std::vector<Shape>& shapes_;
    double cell_ = 1;
    std::map<std::pair<long long, long long>, std::vector<std::size_t>> cells_;
    std::vector<std::size_t> wide_;
};

// The curves one side drew against the other's: each end of a previewed piece within `near` of
// what the open drew (both take their points on the curve itself), and each end of an opened
// piece within `sag` of what the preview drew (whose pieces cut across the curve between them).
inline std::vector<std::string> CurvesThatDiffer(const std::vector<Shape>& previewed,
                                                 const std::vector<Shape>& opened, double near,
                                                 double sag) {
    std::vector<std::string> differences;
    const auto check = [&](const std::vector<Shape>& from, const std::vector<Shape>& to,
                           double limit, const char* what) {
        const ShapeGrid grid(to, limit);
        for (const Shape& s : from) {
            for (const auto& [x, y] : EndsOf(s)) {
                if (!grid.AnyWithin(x, y, limit)) {
                    differences.push_back(what + Describe(s));
                    break;
                }
            }
        }
    };
    check(previewed, opened, near, "previewed curve, not opened: ");
    check(opened, previewed, sag, "opened curve, not previewed: ");
    return differences;
}

// The drawing information texts the preview shows against those the open put into the drawing.
// A drawing that holds no title shows the file's name in the preview.
inline std::vector<std::string> InfoThatDiffers(const PreviewModel& model,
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
    const bool titleShown =
        model.title == info.title || (info.title.empty() && model.title == TitleOfPath(path));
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

// The file previewed as the file dialog previews it and opened as the main program opens it: every
// difference beyond the accepted ones; with `withInfo` the information texts too. A DXF file's
// curves are set apart: the rest must give the same elements, the curves the same points.
inline std::vector<std::string> DrawingsThatDiffer(const std::u16string& path,
                                                   bool withInfo = false) {
    PreviewModel model;
    LoadDrawingFile(path, model, {});
    jq::CLayerList drawing;
    OpenAsMainProgram(path, drawing);
    std::vector<std::string> differences;
    if (withInfo) {
        differences = InfoThatDiffers(model, drawing, path);
    }
    const std::filesystem::path file(wedm::Utf16ToUtf8(path));
    if (!wedm::EqualNoCase(file.extension().string(), ".dxf")) {
        for (std::string& d : ElementsThatDiffer(model, drawing)) {
            differences.push_back(std::move(d));
        }
        return differences;
    }
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::filesystem::path plainFile = file.string() + ".plain.dxf";
    {
        std::ofstream out(plainFile, std::ios::binary);
        out << WithoutDxfCurves(bytes);
    }
    const std::u16string plainPath = wedm::Utf8ToUtf16(plainFile.string());
    PreviewModel plainModel;
    LoadDrawingFile(plainPath, plainModel, {});
    jq::CLayerList plainDrawing;
    OpenAsMainProgram(plainPath, plainDrawing);
    std::filesystem::remove(plainFile);
    for (std::string& d : ElementsThatDiffer(plainModel, plainDrawing)) {
        differences.push_back(std::move(d));
    }
    const std::vector<Shape> previewed = Unmatched(PreviewShapes(model), PreviewShapes(plainModel));
    const std::vector<Shape> opened = Unmatched(OpenedShapes(drawing), OpenedShapes(plainDrawing));
    // The size of the curves the open drew: the larger side of their box.
    const std::array<double, 4> box = BoxOf(opened);
    const double size = std::max(box[2] - box[0], box[3] - box[1]);
    // The open fits within its precision the points it samples, at most kMaxSplineSamples a
    // curve: where a curve jumps (a knot repeated beyond its degree), its chord across the jump
    // starts up to one sample step before the preview's last point.
    double length = 0;
    for (const Shape& shape : opened) {
        length += shape.kind == Shape::kLine
                      ? std::hypot(shape.v[2] - shape.v[0], shape.v[3] - shape.v[1])
                  : shape.kind == Shape::kArc ? shape.v[2] * shape.v[7]
                                              : 2 * std::numbers::pi * shape.v[2];
    }
    const double near = 4 * jq::Workspace().CurveFitPrecision() + 1e-6 +
                        2 * length / static_cast<double>(jq::kMaxSplineSamples);
    for (std::string& d : CurvesThatDiffer(previewed, opened, near, std::max(near, 0.01 * size))) {
        differences.push_back(std::move(d));
    }
    return differences;
}

}  // namespace pikmor::testing
