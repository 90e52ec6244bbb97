/*
 * Tests how CLayerList::RemoveOverlaps hides lines, circles and arcs that lie on other elements
 * and stretches the survivor over what it absorbed, returning 1 if anything was absorbed and 0
 * otherwise. Fixed cases pin the tolerances, which element survives, the treatment of off layers
 * and NaN values, and drawingModified. A reference test builds the same random drawing twice. It
 * runs the indexed pass on one copy and PlainRemoveOverlaps on the other, a newest-first scan
 * built from MergeLine, AbsorbOnCircle and MergeArc. Every surviving element of the two copies
 * must then match byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

class OverlapRemovalTest : public ::testing::Test {
  protected:
    testing::FakeWorkspace workspace;
    // Declared before first and second because their initializers call AddLayer on it, and members
    // are initialized in declaration order.
    CLayerList drawing;
    CLayer* first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 1);
    CLayer* second = drawing.AddLayer(u"1", 1, 0xFFFFFF, 0);
};

// NewLine takes the end point before the list and the start point after it; this reorders so calls
// read start then end, e.g. Line(first, 0, 0, 10, 0) becomes NewLine(2, 10, 0, first->lines, 0,
// 0).
CLine* Line(CLayer* layer, double x1, double y1, double x2, double y2) {
    return NewLine(2, x2, y2, layer->lines, x1, y1);
}

void ExpectLine(const CLine& l, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(l.x1, x1, 1e-9);
    EXPECT_NEAR(l.y1, y1, 1e-9);
    EXPECT_NEAR(l.x2, x2, 1e-9);
    EXPECT_NEAR(l.y2, y2, 1e-9);
    // A stretched line must have its length recomputed too, e.g. 15 for (0,0) to (15,0).
    EXPECT_NEAR(l.length, std::hypot(x2 - x1, y2 - y1), 1e-9);
}

// deletedStep -1 marks a deletion that toggling steps does not bring back, as the ToggleStep calls
// below check.
void ExpectDeletedForGood(const CLine& l) {
    EXPECT_EQ(l.hidden, 1);
    EXPECT_EQ(l.deletedStep, -1);
}

// The lines share the x axis and overlap on 5..10, so the newer one grows to 0..15.
TEST_F(OverlapRemovalTest, OverlappingLinesMergeIntoTheNewerOne) {
    CLine* older = Line(first, 0, 0, 10, 0);
    CLine* newer = Line(first, 5, 0, 15, 0);
    workspace.drawingModified = 0;
    EXPECT_EQ(drawing.RemoveOverlaps(), 1);
    ExpectDeletedForGood(*older);
    EXPECT_EQ(newer->hidden, 0);
    ExpectLine(*newer, 0, 0, 15, 0);
    EXPECT_EQ(workspace.drawingModified, 1);
    // Undo of any real step leaves the absorbed line deleted.
    drawing.ToggleStep(2);
    drawing.ToggleStep(2);
    EXPECT_EQ(older->hidden, 1);
}

// result is the expected return; for unmerged cases it also equals the number of hidden lines, and
// joined holds the survivor's endpoints.
struct LinePairCase {
    const char* name;
    double a[4];
    double b[4];
    int result;
    bool merged;  // one line left, covering both
    double joined[4];
};

class LinePairs : public OverlapRemovalTest, public ::testing::WithParamInterface<LinePairCase> {};

TEST_P(LinePairs, Merge) {
    const LinePairCase& c = GetParam();
    CLine* a = Line(first, c.a[0], c.a[1], c.a[2], c.a[3]);
    CLine* b = Line(first, c.b[0], c.b[1], c.b[2], c.b[3]);
    EXPECT_EQ(drawing.RemoveOverlaps(), c.result);
    if (!c.merged) {
        EXPECT_EQ(a->hidden + b->hidden, c.result);
        return;
    }
    // Which line of the pair survives isn't fixed here, only that exactly one does.
    CLine* kept = a->hidden == 0 ? a : b;
    EXPECT_EQ(a->hidden + b->hidden, 1);
    ExpectLine(*kept, c.joined[0], c.joined[1], c.joined[2], c.joined[3]);
}

// A gap of 0.0005 joins, while a gap or parallel offset of 0.01 does not; in Opposite, b runs 15
// to 5, and the joined line keeps that direction, running from 15 to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinePairs,
    ::testing::Values(
        LinePairCase{"Contained", {0, 0, 10, 0}, {2, 0, 4, 0}, 1, true, {0, 0, 10, 0}},
        LinePairCase{"TinyGapJoins", {0, 0, 10, 0}, {10.0005, 0, 20, 0}, 1, true, {0, 0, 20, 0}},
        LinePairCase{"GapStaysApart", {0, 0, 10, 0}, {10.01, 0, 20, 0}, 0, false, {}},
        LinePairCase{"ParallelApart", {0, 0, 10, 0}, {0, 0.01, 10, 0.01}, 0, false, {}},
        LinePairCase{"Opposite", {0, 0, 10, 0}, {15, 0, 5, 0}, 1, true, {15, 0, 0, 0}},
        LinePairCase{"Crossing", {0, 0, 10, 0}, {5, -5, 5, 5}, 0, false, {}},
        LinePairCase{"Diagonal", {0, 0, 10, 10}, {5, 5, 20, 20}, 1, true, {0, 0, 20, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

// The circle 0.0005 off in the other layer counts as a duplicate and goes for good, and the
// radius-5 arc lying on the circles goes too. The return stays 1 with two elements hidden, since
// it is a flag, not a count.
TEST_F(OverlapRemovalTest, DuplicateCirclesAndArcsOnThem) {
    CCircle* inFirst = NewCircle(2, 5, first->circles, 0, 0);
    CCircle* inSecond = NewCircle(2, 5, second->circles, 0.0005, 0);
    CArc* onCircle = NewArcByAngles(2, 5, 0.3, 1.2, second->arcs, 0, 0);
    CArc* elsewhere = NewArcByAngles(2, 5.01, 0.3, 1.2, second->arcs, 0, 0);
    EXPECT_EQ(drawing.RemoveOverlaps(), 1);
    EXPECT_EQ(inFirst->hidden, 0);
    EXPECT_EQ(inSecond->hidden, 1);
    EXPECT_EQ(inSecond->deletedStep, -1);
    EXPECT_EQ(onCircle->hidden, 1);
    EXPECT_EQ(elsewhere->hidden, 0);
}

// Two identical circles in one layer: the one added later is kept.
TEST_F(OverlapRemovalTest, WithinOneLayerTheNewestCircleSurvives) {
    CCircle* older = NewCircle(2, 5, first->circles, 0, 0);
    CCircle* newer = NewCircle(2, 5, first->circles, 0, 0);
    EXPECT_EQ(drawing.RemoveOverlaps(), 1);
    EXPECT_EQ(older->hidden, 1);
    EXPECT_EQ(newer->hidden, 0);
}

// Although the off layer's circle matches and its line lies inside the first layer's line, nothing
// in an off layer is compared or hidden.
TEST_F(OverlapRemovalTest, LayersThatAreOffAreNotTouched) {
    second->on = 0;
    CCircle* kept = NewCircle(2, 5, first->circles, 0, 0);
    CCircle* off = NewCircle(2, 5, second->circles, 0, 0);
    CLine* offLine = Line(second, 2, 0, 4, 0);
    Line(first, 0, 0, 10, 0);
    EXPECT_EQ(drawing.RemoveOverlaps(), 0);
    EXPECT_EQ(kept->hidden + off->hidden + offLine->hidden, 0);
}

// On the circle about (1,1) with radius 5, arcs over 0..pi/2 and pi/4..pi merge into b over 0..pi.
// Its length becomes 5*pi, and its start x becomes 1 + 5*cos 0 = 6.
TEST_F(OverlapRemovalTest, OverlappingArcsOfOneCircleMerge) {
    CArc* a = NewArcByAngles(2, 5, 0, kHalfPi, first->arcs, 1, 1);
    CArc* b = NewArcByAngles(2, 5, kPi / 4, kPi, first->arcs, 1, 1);
    EXPECT_EQ(drawing.RemoveOverlaps(), 1);
    EXPECT_EQ(a->hidden, 1);
    EXPECT_EQ(b->hidden, 0);
    EXPECT_NEAR(b->a1, 0.0, 1e-12);
    EXPECT_NEAR(b->a2, kPi, 1e-12);
    EXPECT_NEAR(b->length, 5 * kPi, 1e-9);
    EXPECT_NEAR(b->x1, 6.0, 1e-9);
}

// The sweeps 0..3pi/2 and pi..5pi/2 together exceed a full turn; the pass must still end and
// report one absorption.
TEST_F(OverlapRemovalTest, ArcsCoveringMoreThanTheCircleStillSettle) {
    NewArcByAngles(2, 5, 0, 3 * kHalfPi, first->arcs, 0, 0);
    NewArcByAngles(2, 5, kPi, 5 * kHalfPi, first->arcs, 0, 0);
    EXPECT_EQ(drawing.RemoveOverlaps(), 1);
}

// With NaN end angle and radius, the broken arc neither absorbs nor is absorbed, so its
// overlapping neighbour stays too.
TEST_F(OverlapRemovalTest, ElementsThatAreNoNumbersTakeNoPart) {
    CArc* broken = NewArcByAngles(2, 5, 0, kHalfPi, first->arcs, 0, 0);
    NewArcByAngles(2, 5, kPi / 4, kPi, first->arcs, 0, 0);
    broken->a2 = std::nan("");
    broken->r = std::nan("");
    EXPECT_EQ(drawing.RemoveOverlaps(), 0);
    EXPECT_EQ(broken->hidden, 0);
}

TEST_F(OverlapRemovalTest, FarAwayElementsMergeToo) {
    // Beyond the range the indexes bin, elements are checked against everything.
    CLine* older = Line(first, 2e9, 0, 2e9 + 10, 0);
    CLine* newer = Line(first, 2e9 + 5, 0, 2e9 + 15, 0);
    CCircle* circle = NewCircle(2, 5, first->circles, 3e9, 0);
    CArc* onIt = NewArcByAngles(2, 5, 0, 1, first->arcs, 3e9, 0);
    EXPECT_EQ(drawing.RemoveOverlaps(), 1);
    EXPECT_EQ(older->hidden, 1);
    ExpectLine(*newer, 2e9, 0, 2e9 + 15, 0);
    EXPECT_EQ(circle->hidden, 0);
    EXPECT_EQ(onIt->hidden, 1);
}

// The lines lie 1 apart, and the circle and arc share a centre but have radii 3 and 4, so nothing
// overlaps and drawingModified stays 0.
TEST_F(OverlapRemovalTest, DrawingWithoutOverlapsIsUnchanged) {
    Line(first, 0, 0, 10, 0);
    Line(first, 0, 1, 10, 1);
    NewCircle(2, 3, first->circles, 0, 0);
    NewArcByAngles(2, 4, 0, 1, first->arcs, 0, 0);
    workspace.drawingModified = 0;
    EXPECT_EQ(drawing.RemoveOverlaps(), 0);
    EXPECT_EQ(workspace.drawingModified, 0);
}

// ---- the indexed pass against a plain scan over the whole drawing ----

int PlainRemoveOverlaps(CLayerList& d) {
    // Counts hidden flags over every layer, including off ones; the reference result is 1 only
    // when this total grew.
    auto countHidden = [&d] {
        int n = 0;
        for (auto& layer : d) {
            for (auto& e : layer->lines)
                n += e->hidden;
            for (auto& e : layer->circles)
                n += e->hidden;
            for (auto& e : layer->arcs)
                n += e->hidden;
        }
        return n;
    };
    const int before = countHidden();
    for (auto& layer : d) {
        if (layer->on == 0) {
            continue;
        }
        // Newest first, like the indexed pass; MergeLine is repeated until it stops returning 1,
        // so a line that grew is tested again.
        for (auto it = layer->lines.rbegin(); it != layer->lines.rend(); ++it) {
            if ((*it)->hidden == 0) {
                while (d.MergeLine(it->get()) == 1) {
                }
            }
        }
        for (auto it = layer->circles.rbegin(); it != layer->circles.rend(); ++it) {
            if ((*it)->hidden == 0) {
                // Each visible circle, newest first, absorbs what lies on it; the return value is
                // not used.
                d.AbsorbOnCircle(it->get());
            }
        }
        for (auto it = layer->arcs.rbegin(); it != layer->arcs.rend(); ++it) {
            CArc* arc = it->get();
            if (arc->hidden != 0) {
                continue;
            }
            // The guard caps the merges per arc at 10000, so the loop ends even if MergeArc keeps
            // returning 1.
            for (int guard = 0; guard < 10000 && d.MergeArc(arc) == 1; ++guard) {
            }
        }
    }
    return countHidden() > before ? 1 : 0;
}

// Lines on a few shared carriers, circles and arcs on a few shared circles,
// spread over three layers of which one is off.
void RandomDrawing(CLayerList& d, unsigned seed, int elements) {
    // A fixed seed gives identical drawings for equal seeds, which the reference test relies on.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    CLayer* layers[3] = {d.AddLayer(u"a", 1, 0, 0), d.AddLayer(u"b", 1, 0, 0),
                         d.AddLayer(u"c", 1, 0, 0)};
    layers[2]->on = 0;
    const double directions[] = {0.0, kHalfPi, 0.7, 2.1, kPi / 4};
    for (int i = 0; i < elements; ++i) {
        CLayer* layer = layers[rng() % 3];
        const int kind = static_cast<int>(rng() % 4);
        if (kind <= 1) {
            // One of five directions, sometimes turned by pi, so lines on one carrier point both
            // ways.
            const double a = directions[rng() % 5] + (rng() % 2 ? kPi : 0.0);
            // Carriers lie 0..3 units off the origin; one line in five is shifted 0.0005 more,
            // inside the join gap seen above.
            const double offset = static_cast<double>(rng() % 4) + (rng() % 5 == 0 ? 0.0005 : 0.0);
            const double along = unit(rng) * 40.0 - 20.0;
            const double len = 0.5 + unit(rng) * 10.0;
            // The start point is the perpendicular offset plus a distance along the direction;
            // with a = 0, offset 2 and along 3, the start is (3, 2).
            const double ox = -std::sin(a) * offset, oy = std::cos(a) * offset;
            const double x1 = ox + std::cos(a) * along, y1 = oy + std::sin(a) * along;
            CLine* line =
                NewLine(2, x1 + std::cos(a) * len, y1 + std::sin(a) * len, layer->lines, x1, y1);
            // Stored directions a hair apart, around the parallel tolerance
            // and across the turn at 0.
            const double nudges[] = {0.0, 0.0, 5e-8, -5e-8, 1.5e-7, -9e-8};
            if (line != nullptr) {
                line->angle += nudges[rng() % 6];
                // Keeps the nudged angle within 0..2pi after a negative nudge at 0.
                if (line->angle < 0.0) {
                    line->angle += kTwoPi;
                }
            }
        } else if (kind == 2 && rng() % 4 == 0) {
            NewCircle(2, 3.0 + static_cast<double>(rng() % 3), layer->circles,
                      static_cast<double>(rng() % 3), 0.0);
        } else {
            const double a1 = unit(rng) * kTwoPi;
            const double sweep = 0.1 + unit(rng) * 3.0;
            NewArcByAngles(2, 3.0 + static_cast<double>(rng() % 3), a1, a1 + sweep, layer->arcs,
                           static_cast<double>(rng() % 3) + (rng() % 7 == 0 ? 0.0004 : 0.0), 0.0);
        }
    }
}

template <class List>
void ExpectSameList(const List& a, const List& b) {
    ASSERT_EQ(a.GetCount(), b.GetCount());
    auto ib = b.begin();
    for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
        // memcmp compares whole element objects, so survivors must agree exactly in every
        // coordinate, length and flag, not merely within a tolerance.
        EXPECT_EQ(0, std::memcmp(ia->get(), ib->get(), sizeof(**ia)));
    }
}

TEST(OverlapRemovalReference, IndexedPassLeavesTheSameSurvivorsAsAPlainScan) {
    testing::FakeWorkspace workspace;
    int absorbed = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        CLayerList indexed, plain;
        RandomDrawing(indexed, seed, 400);
        RandomDrawing(plain, seed, 400);
        // The plain pass runs first; its hidden lines and arcs are summed for the final check.
        const int expected = PlainRemoveOverlaps(plain);
        for (auto& layer : plain) {
            for (auto& e : layer->lines)
                absorbed += e->hidden;
            for (auto& e : layer->arcs)
                absorbed += e->hidden;
        }
        EXPECT_EQ(indexed.RemoveOverlaps(), expected) << "seed " << seed;
        auto ia = indexed.begin();
        // Layers are walked in parallel, which works because both drawings were built by the same
        // RandomDrawing calls.
        for (auto ib = plain.begin(); ib != plain.end(); ++ia, ++ib) {
            ExpectSameList((*ia)->lines, (*ib)->lines);
            ExpectSameList((*ia)->circles, (*ib)->circles);
            ExpectSameList((*ia)->arcs, (*ib)->arcs);
        }
    }
    // The drawings really overlap: most of their lines and arcs go.
    EXPECT_GT(absorbed, 12 * 100);
}

}  // namespace
}  // namespace jq
