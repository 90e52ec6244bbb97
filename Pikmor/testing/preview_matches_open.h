#pragma once
// The elements the preview holds of a drawing against those opening it in the main program gives,
// each way round, for the tests and the differential fuzz targets alike. Accepted differences:
// the preview draws no points, holds a line too short to have a direction as a mark where the open
// leaves it out, and holds a full-turn arc where the open holds a circle.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "Pikmor/file_type.h"
#include "Pikmor/preview_geometry.h"
#include "Pikmor/preview_model.h"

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
        if (std::fabs(a.a2 - a.a1 - kTwoPi) < 1e-9) {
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

}  // namespace pikmor::testing
