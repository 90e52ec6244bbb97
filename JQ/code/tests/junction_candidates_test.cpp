// Junction candidates in the drawing and the path services back to the drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "JQ/code/junction_candidates.h"
#include "JQ/code/tests/code_test_support.h"
#include "JQ/model/element_factory.h"

namespace jq {
namespace {

constexpr double kPiT = 3.14159265358979323846;

struct Drawing {
    CLayerList layers;
    CLayer* layer = nullptr;
    Drawing() {
        layer = layers.AddLayer(u"0", 1, 0xFFFFFF, 1);
        layer->on = 1;
    }
};

// Clears the list's path and puts its end at (x, y), the point at which CollectArrows then looks
// for arrows.
void JunctionAt(CBCodeList& list, double x, double y) {
    list.Path.RemoveAll();
    list.Path.endX = x;
    list.Path.endY = y;
}

// The line runs from (0, 0) to (10, 0), the circle has radius 5 around (100, 0) and the arc radius
// 0.0025 around (200, 0); a point within 0.0015 of an end counts as that end, while 0.003 off a
// circle or the end of an arc shorter than 0.003 gives no arrow.
TEST(JunctionCandidates, LinesCirclesArcs) {
    testing::CodeWorkspace ws;
    struct Case {
        const char* name;
        double jx, jy;
        size_t arrows;
    };
    Drawing d;
    NewLine(2, 10, 0, d.layer->lines, 0, 0);
    NewCircle(2, 5, d.layer->circles, 100, 0);
    // An arc of radius 0.0025 over one radian: shorter than 0.003.
    ASSERT_NE(NewArcByPoints(2, 200.0025, 0, 200 + 0.0025 * std::cos(1.0), 0.0025 * std::sin(1.0),
                             d.layer->arcs, 200, 0),
              nullptr);
    const Case cases[] = {
        {"middle of a line: both ways", 4, 0, 2},
        {"0.0015 from the start counts as the start", 0.0015, 0, 1},
        {"0.0025 from both ends and off the line", -0.0025, 0.0025, 0},
        {"on a circle", 105, 0, 2},
        {"0.003 off a circle", 105.003, 0, 0},
        {"end of a very short arc", 200.0025, 0, 0},
    };
    for (const Case& c : cases) {
        CBCodeList list;
        JunctionAt(list, c.jx, c.jy);
        EXPECT_EQ(d.layers.CollectArrows(&list), static_cast<int>(c.arrows)) << c.name;
        // No case here sets a reference arrow, so its kind must stay at the char value 255.
        EXPECT_EQ(list.RefArrow.kind, static_cast<char>(255));
    }
    EXPECT_EQ(d.layers.CollectArrows(nullptr), 0);
}

TEST(JunctionCandidates, OffLayersAndHiddenElementsOfferNothing) {
    testing::CodeWorkspace ws;
    Drawing d;
    CLine* line = NewLine(2, 10, 0, d.layer->lines, 0, 0);
    CArc* arc = NewArcByPoints(2, 0, 10, 10, 0, d.layer->arcs, 0, 0);
    ASSERT_NE(arc, nullptr);
    CBCodeList list;
    JunctionAt(list, 10, 0);
    // The line's end and the arc's end meet at (10, 0), one arrow each; hiding the line leaves
    // only the arc's arrow, of kind 'S', and switching the layer off removes that too.
    EXPECT_EQ(d.layers.CollectArrows(&list), 2);
    line->hidden = 1;
    EXPECT_EQ(d.layers.CollectArrows(&list), 1);
    EXPECT_EQ(list.Arrows.arrows.front().kind, 'S');
    d.layer->on = 0;
    EXPECT_EQ(d.layers.CollectArrows(&list), 0);
}

// A drawing of random short lines, circles and arcs on a few layers; the index gives the
// same arrows in the same order as the walk over the whole drawing.
TEST(JunctionCandidates, IndexMatchesTheWholeWalk) {
    // Three layers of 600 elements each, the third switched off and corrections 0, 0.01 and 0.02,
    // give 3600 points to compare.
    testing::CodeWorkspace ws;
    CLayerList layers;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-50, 50), len(0.5, 8), ang(0, 2 * kPiT);
    std::vector<std::pair<double, double>> junctions;
    for (int l = 0; l < 3; ++l) {
        CLayer* layer = layers.AddLayer(l == 0 ? u"0" : l == 1 ? u"1" : u"2", 1, 0, 0);
        layer->on = l != 2 ? 1 : 0;
        layer->correction = 0.01 * l;
        for (int i = 0; i < 600; ++i) {
            // Rounding puts every line start and every centre on integer coordinates, where
            // elements can meet.
            const double x = std::round(coord(rng)), y = std::round(coord(rng));
            const double a = ang(rng), r = len(rng);
            switch (i % 3) {
                case 0:
                    NewLine(2, x + r * std::cos(a), y + r * std::sin(a), layer->lines, x, y);
                    break;
                case 1:
                    NewCircle(2, r, layer->circles, x, y);
                    break;
                default:
                    NewArcByAngles(2, r, a, a + 1.5, layer->arcs, x, y);
                    break;
            }
            // The second point lies on every element, a line's end, a point of the circle or an
            // arc's start; the first is a line's start but a centre otherwise.
            junctions.emplace_back(x, y);
            junctions.emplace_back(x + r * std::cos(a), y + r * std::sin(a));
        }
    }
    CBCodeList plain, indexed;
    // While the scope lives, `indexed` is answered through the index and `plain` by the full walk.
    JunctionIndexScope scope(layers, indexed);
    int nonEmpty = 0;
    for (const auto& [x, y] : junctions) {
        JunctionAt(plain, x, y);
        JunctionAt(indexed, x, y);
        const int n = layers.CollectArrows(&plain);
        ASSERT_EQ(layers.CollectArrows(&indexed), n);
        nonEmpty += n > 0;
        // Counts are already equal, so stepping this alongside plain's arrows stays in range.
        auto it = indexed.Arrows.arrows.begin();
        for (const CArrow& a : plain.Arrows.arrows) {
            EXPECT_EQ(it->kind, a.kind);
            EXPECT_EQ(it->x2, a.x2);
            EXPECT_EQ(it->corr, a.corr);
            ++it;
        }
    }
    // More than 1000 of the 3600 points must yield arrows, so the comparison is not made on empty
    // lists.
    EXPECT_GT(nonEmpty, 1000);
}

TEST(JunctionCandidates, PathElementsInTheDrawing) {
    testing::CodeWorkspace ws;
    Drawing d;
    CLine* a = NewLine(2, 10, 0, d.layer->lines, 0, 0);
    CLine* b = NewLine(2, 10, 10, d.layer->lines, 10, 0);
    CLine* other = NewLine(2, 30, 30, d.layer->lines, 20, 20);
    CArc* arc = NewArcByPoints(2, 10, 10, 0, 0, d.layer->arcs, 5, 5);
    CCircle* circle = NewCircle(2, 5, d.layer->circles, 5, 5);
    CTrackList path;
    path.tracks.push_back(testing::CodeLine(0, 0, 10, 0));
    path.tracks.push_back(testing::CodeLine(10, 10, 10, 0));  // reversed still matches
    CTrack along = testing::CodeArc('N', 5, 5, std::hypot(5, 5), kPiT / 4, 5 * kPiT / 4);
    path.tracks.push_back(along);
    // The tracks match line a, line b walked backwards and the arc from (10, 10) to (0, 0) around
    // (5, 5); the circle on that same centre and the far line must be left alone by selecting and
    // by deleting.
    SelectArrowElements(d.layers, path);
    EXPECT_EQ(a->selected + b->selected + arc->selected, 3);
    EXPECT_EQ(other->selected, 0);
    DeleteArrowElements(d.layers, path, 9);
    EXPECT_EQ(a->hidden + b->hidden + arc->hidden, 3);
    EXPECT_EQ(a->deletedStep, 9);
    EXPECT_EQ(arc->deletedStep, 9);
    EXPECT_EQ(other->hidden, 0);
    EXPECT_EQ(circle->hidden, 0);

    CLayer* target = d.layers.AddLayer(u"copy", 1, 0, 0);
    CTrackList made;
    made.tracks.push_back(testing::CodeLine(0, 0, 0.001, 0));  // too short
    made.tracks.push_back(testing::CodeLine(0, 0, 4, 0));
    made.tracks.push_back(testing::CodeArc('S', 0, 0, 2, 0, kPiT));
    // Only the 4-long line and the half circle of radius 2 become elements, both stamped with
    // created step 11.
    target->AddTrackElements(made, 11);
    ASSERT_EQ(target->lines.GetCount(), 1u);
    ASSERT_EQ(target->arcs.GetCount(), 1u);
    EXPECT_EQ(target->arcs.GetHead()->createdStep, 11);
    EXPECT_NEAR(target->arcs.GetHead()->x1, 2, 1e-9);  // counter-clockwise in stored order
}

}  // namespace
}  // namespace jq
