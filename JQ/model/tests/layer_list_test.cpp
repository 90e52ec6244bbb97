/*
 * Tests the layer list of a drawing against a fake workspace that records each layer-list report
 * and whether the drawing was marked modified. Layers are added by name (matched without case) or
 * from multi-byte names, and removed one by one or all at once by clearing. The tests also cover
 * the path and file names kept with the drawing and the box that bounds what is shown. One order
 * is pinned down: a new layer is reported to the workspace before it joins the list.
 */
#include "JQ/model/layer_list.h"

#include <gtest/gtest.h>

#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq {
namespace {

// Members are built in declaration order, so the fake workspace exists before the drawing and is
// destroyed after it.
class LayerListTest : public ::testing::Test {
  protected:
    testing::FakeWorkspace workspace;
    CLayerList drawing;
};

TEST_F(LayerListTest, ConstructionDefaults) {
    EXPECT_EQ(drawing.MarksShown, 1);
    EXPECT_EQ(drawing.AxesShown, 1);
    EXPECT_EQ(drawing.fileName, u"无标题.JQ");
    EXPECT_TRUE(drawing.path.empty());
    EXPECT_TRUE(drawing.IsEmpty());
    // With no layers an empty name gives null; once a layer exists, the same call returns that
    // layer instead.
    EXPECT_EQ(drawing.AddLayer(u"", 1, 0, 0), nullptr);
}

// The reported change here is 1, the same as AddLayer's last argument; the probe test below sees 0
// when that argument is 0, and deletions report 2.
TEST_F(LayerListTest, NewLayerHasTwoAxesAndIsReportedBeforeJoining) {
    CLayer* layer = drawing.AddLayer(u"Cut", 2, 0xFF, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->on, 1);
    EXPECT_EQ(layer->unlisted, 0);
    EXPECT_EQ(layer->penWidth, 2);
    EXPECT_EQ(layer->colour, 0xFF);
    ASSERT_EQ(layer->refers.GetCount(), 2u);
    // Both axes carry createdStep -1 and ALIVE_STEP, so they exist before any step and are never
    // deleted.
    for (const auto& axis : layer->refers) {
        EXPECT_EQ(axis->axis, 1);
        EXPECT_EQ(axis->createdStep, -1);
        EXPECT_EQ(axis->deletedStep, ALIVE_STEP);
        EXPECT_EQ(axis->hidden, 0);
    }
    EXPECT_EQ(layer->refers.GetXAxis(), layer->refers.GetHead());
    EXPECT_EQ(layer->refers.GetYAxis(), layer->refers.GetTail());
    EXPECT_EQ(layer->arcs.pairedCircles, &layer->circles);
    ASSERT_EQ(workspace.layerListChanges.size(), 1u);
    EXPECT_EQ(workspace.layerListChanges[0].layer, layer);
    EXPECT_EQ(workspace.layerListChanges[0].change, 1);
    EXPECT_EQ(workspace.drawingModified, 0);  // axes are construction lines
}

// The probe reads the list's count from inside the report; a count of 0 shows the layer was not
// yet appended. The start value 99 makes a missing report fail too.
TEST_F(LayerListTest, ReportIsSentBeforeTheLayerJoinsTheList) {
    struct Probe : testing::FakeWorkspace {
        CLayerList* drawing = nullptr;
        std::size_t countSeen = 99;
        void LayerListChanged(CLayer* layer, int change) override {
            countSeen = drawing->GetCount();
            FakeWorkspace::LayerListChanged(layer, change);
        }
    } probe;
    probe.drawing = &drawing;
    drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    EXPECT_EQ(probe.countSeen, 0u);
    EXPECT_EQ(probe.layerListChanges.at(0).change, 0);
}

// A repeated name in any case returns the first layer unchanged (pen width stays 2) and sends no
// second report.
TEST_F(LayerListTest, NamesMatchWithoutCase) {
    CLayer* cut = drawing.AddLayer(u"Cut", 2, 0xFF, 0);
    EXPECT_EQ(drawing.AddLayer(u"Cut", 2, 0xFF, 0), cut);
    EXPECT_EQ(drawing.AddLayer(u"CUT", 1, 0x00, 0), cut);
    EXPECT_EQ(cut->penWidth, 2);
    EXPECT_EQ(drawing.GetCount(), 1u);
    EXPECT_EQ(workspace.layerListChanges.size(), 1u);
    EXPECT_EQ(drawing.AddLayer(u"", 1, 0, 0), cut);
    // Case is folded beyond ASCII, for Latin and Cyrillic letters alike, while different names in
    // other scripts stay apart.
    EXPECT_TRUE(SameLayerName(u"ÄБ", u"äб"));
    EXPECT_FALSE(SameLayerName(u"图层1", u"图层2"));
}

// After 32 layers a further import returns the first layer, sets layerOverflow and reports
// nothing; that first layer shows the importer's defaults of colour 0xFFFFFF and pen width 1.
TEST_F(LayerListTest, ImportersStopAddingLayersAtThirtyTwo) {
    for (int i = 0; i < 32; ++i) {
        drawing.AddLayerMultiByte("L" + std::to_string(i));
    }
    ASSERT_EQ(drawing.GetCount(), 32u);
    EXPECT_EQ(drawing.layerOverflow, 0);
    workspace.layerListChanges.clear();
    EXPECT_EQ(drawing.AddLayerMultiByte("another"), drawing.GetHead());
    EXPECT_EQ(drawing.layerOverflow, 1);
    EXPECT_TRUE(workspace.layerListChanges.empty());
    EXPECT_EQ(drawing.GetHead()->colour, 0xFFFFFF);
    EXPECT_EQ(drawing.GetHead()->penWidth, 1);
}

TEST_F(LayerListTest, MultiByteNamesAreDecodedFromTheCodePage) {
    CLayer* layer = drawing.AddLayerMultiByte("\xCD\xBC\xB2\xE3");  // GBK 图层
    EXPECT_EQ(layer->name, u"图层");
}

// The lowest number not taken is chosen: with 0, 1 and 3 present the answer is 2, not 4.
TEST_F(LayerListTest, NextLayerNameSkipsTakenNumbers) {
    for (const char16_t* name : {u"0", u"1", u"3"}) {
        drawing.AddLayer(name, 1, 0, 0);
    }
    std::u16string name;
    drawing.NextLayerName(name);
    EXPECT_EQ(name, u"2");
}

// The layer held a dot, so deleting it marks the drawing modified as well as reporting change 2.
TEST_F(LayerListTest, DeleteLayerEmptiesReportsAndRemoves) {
    CLayer* layer = drawing.AddLayer(u"0", 1, 0, 0);
    NewDot(layer->dots, 1, 1, 2);
    workspace.drawingModified = 0;
    workspace.layerListChanges.clear();
    drawing.DeleteLayer(drawing.begin());
    EXPECT_TRUE(drawing.IsEmpty());
    EXPECT_EQ(workspace.drawingModified, 1);
    ASSERT_EQ(workspace.layerListChanges.size(), 1u);
    EXPECT_EQ(workspace.layerListChanges[0].change, 2);
}

// Each layer is reported with change 2 in list order, and the drawing is marked modified once
// because it held lines, dots, circles and arcs.
TEST_F(LayerListTest, ClearDrawingEmptiesAndReportsEveryLayer) {
    CLayer* first = drawing.AddLayer(u"0", 1, 0, 0);
    CLayer* second = drawing.AddLayer(u"1", 1, 0, 0);
    CLayer* third = drawing.AddLayer(u"2", 1, 0, 0);
    for (int i = 0; i < 50; ++i) {
        NewLine(1, i, 1, first->lines, 0, 0);
        NewDot(second->dots, i, 0, 1);
        if (i % 10 == 0) {
            NewCircle(1, 1 + i, second->circles, 0, 0);
            NewArcByAngles(1, 1 + i, 0, 1, first->arcs, 0, 0);
        }
    }
    workspace.drawingModified = 0;
    workspace.layerListChanges.clear();
    drawing.ClearDrawing();
    EXPECT_TRUE(drawing.IsEmpty());
    EXPECT_EQ(workspace.drawingModified, 1);
    ASSERT_EQ(workspace.layerListChanges.size(), 3u);
    const CLayer* removed[] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(workspace.layerListChanges[i].layer, removed[i]);
        EXPECT_EQ(workspace.layerListChanges[i].change, 2);
    }

    // Axes alone are no drawing: clearing them changes nothing.
    drawing.AddLayer(u"0", 1, 0, 0);
    workspace.drawingModified = 0;
    drawing.ClearDrawing();
    EXPECT_TRUE(drawing.IsEmpty());
    EXPECT_EQ(workspace.drawingModified, 0);
}

// Clearing empties path, marks and info, but fileName, taken from the path set earlier, and
// formatPath both survive.
TEST_F(LayerListTest, ClearDrawingKeepsFileNameAndFormatPath) {
    drawing.AddLayer(u"0", 1, 0, 0);
    drawing.SetPathName(u"/jobs/part.jq");
    drawing.formatPath = u"/JOBS/PART.JQ";
    drawing.info.writer = u"me";
    NewTextMark(drawing.marks, 0, 0, u"t", 2);
    workspace.drawingModified = 0;
    drawing.ClearDrawing();
    EXPECT_TRUE(drawing.IsEmpty());
    EXPECT_TRUE(drawing.marks.IsEmpty());
    EXPECT_TRUE(drawing.path.empty());
    EXPECT_TRUE(drawing.info.writer.empty());
    EXPECT_TRUE(drawing.info.title.empty());
    EXPECT_EQ(drawing.fileName, u"part.jq");
    EXPECT_EQ(drawing.formatPath, u"/JOBS/PART.JQ");
    EXPECT_EQ(workspace.drawingModified, 1);
}

// The file name is the text after the last slash or backslash, or the whole path without one; it
// fills the title only while the title is empty.
TEST_F(LayerListTest, SetPathNameTakesFileNameAndEmptyTitle) {
    const struct {
        const char16_t* path;
        const char16_t* fileName;
    } cases[] = {
        {u"C:\\A\\B.DXF", u"B.DXF"}, {u"/home/u/b.jq", u"b.jq"}, {u"plain.jq", u"plain.jq"}};
    for (const auto& c : cases) {
        CLayerList d;
        d.SetPathName(c.path);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.fileName, c.fileName);
        EXPECT_EQ(d.info.title, c.fileName);
    }
    CLayerList titled;
    titled.info.title = u"Gear";
    titled.SetPathName(u"/x/y.jq");
    EXPECT_EQ(titled.info.title, u"Gear");
}

// A path inside the folder loses the folder and its last extension; outside it, only the extension
// goes. An empty path or folder leaves the name alone, a name that is only a dot and a suffix is
// kept whole, and "a.b.c" keeps "a.b".
TEST_F(LayerListTest, BaseFileName) {
    const struct {
        const char16_t* path;
        const char16_t* folder;
        const char16_t* expected;
    } cases[] = {
        {u"D:\\JOBS\\PART.JQ", u"D:\\JOBS", u"PART"},
        {u"D:\\JOBS\\PART.JQ", u"E:\\X", u"D:\\JOBS\\PART"},
        {u"", u"D:\\JOBS", u"unchanged"},
        {u"D:\\JOBS\\PART.JQ", u"", u"unchanged"},
        {u"/w/.profile", u"/w", u".profile"},
        {u"/w/a.b.c", u"/w", u"a.b"},
    };
    for (const auto& c : cases) {
        CLayerList d;
        if (*c.path != 0) {
            d.SetPathName(c.path);
        }
        std::u16string name = u"unchanged";
        d.GetBaseFileName(c.folder, name);
        EXPECT_EQ(name, c.expected);
    }
}

TEST_F(LayerListTest, DrawingExtents) {
    CLayer* layer = drawing.AddLayer(u"0", 1, 0, 0);
    double minX, minY, maxX, maxY;
    // Nothing to measure returns 0 and the default box of 150 by 100 either side of the origin; a
    // lone dot gives the same result.
    EXPECT_EQ(drawing.GetDrawingExtents(minX, minY, maxX, maxY), 0);

    NewDot(layer->dots, 3, 4, 1);
    EXPECT_EQ(drawing.GetDrawingExtents(minX, minY, maxX, maxY), 0);
    EXPECT_EQ(minX, -150);
    EXPECT_EQ(minY, -100);
    EXPECT_EQ(maxX, 150);
    EXPECT_EQ(maxY, 100);

    NewLine(1, 0.005, 20, layer->lines, 0, 0);
    EXPECT_EQ(drawing.GetDrawingExtents(minX, minY, maxX, maxY), 1);
    EXPECT_EQ(maxY, 20);
    EXPECT_EQ(minX, 0);

    NewCircle(1, 5, layer->circles, 10, 0);
    NewArcByAngles(1, 2, kPi / 4, kPi, layer->arcs, -10, 0);
    CLine* hidden = NewLine(1, 100, 100, layer->lines, 90, 90);
    hidden->hidden = 1;
    CLayer* off = drawing.AddLayer(u"off", 1, 0, 0);
    NewDot(off->dots, -500, 0, 1);
    off->on = 0;
    // The circle at (10,0), radius 5, gives maxX 15 and minY -5; the arc at (-10,0), radius 2,
    // runs from 45 to 180 degrees, so its leftmost point gives minX -12. The hidden line and the
    // off layer's dot at -500 do not count.
    EXPECT_EQ(drawing.GetDrawingExtents(minX, minY, maxX, maxY), 1);
    EXPECT_NEAR(minX, -12, 1e-12);
    EXPECT_NEAR(maxX, 15, 1e-12);
    EXPECT_NEAR(minY, -5, 1e-12);
    EXPECT_NEAR(maxY, 20, 1e-12);
}

// A large drawing is measured on several threads: the box must be the one a
// single walk gives, whichever part holds the extreme points.
TEST_F(LayerListTest, DrawingExtentsOfLargeDrawingsMatchSmallOnes) {
    // Filler 0 keeps the drawing small; 30000 adds 15000 lines on each side of the middle arc, so
    // the extreme elements sit at its start, middle and end.
    for (const int filler : {0, 30000}) {
        SCOPED_TRACE(filler);
        CLayerList d;
        CLayer* layer = d.AddLayer(u"0", 1, 0, 0);
        CLayer* off = d.AddLayer(u"off", 1, 0, 0);
        CLayer* more = d.AddLayer(u"more", 1, 0, 0);
        const auto fill = [&](int count) {
            for (int i = 0; i < count; ++i) {
                const double x = i % 101 - 50.0;
                const double y = i % 97 - 48.0;
                NewLine(1, -x, -y, layer->lines, x, y);
                if (i % 3 == 0) {
                    NewArcByAngles(1, 1.0, 0.1, 0.2, layer->arcs, x * 0.8, y * 0.8);
                    NewLine(1, y, x, off->lines, 1e6 + x, -1e6);
                }
            }
        };
        const auto hidden = [&] {
            NewLine(1, 9e5, 9e5, layer->lines, -9e5, -9e5)->hidden = 1;
            NewArcByAngles(1, 1e5, 0.0, 3.0, layer->arcs, 0, 0)->hidden = 1;
        };
        hidden();
        NewLine(1, 0, -77, layer->lines, 1, 2);  // lowest end
        // Arcs whose box comes from the quadrant points their span passes.
        NewArcByAngles(1, 5, kPi / 4, 3 * kPi / 4, layer->arcs, 0, 300);
        fill(filler / 2);
        NewArcByAngles(1, 10, -kPi / 4, kPi / 4, layer->arcs, 200, 0);
        hidden();
        fill(filler / 2);
        NewArcByAngles(1, 20, 3 * kPi / 4, 5 * kPi / 4, more->arcs, -400, 0);
        NewCircle(1, 3, more->circles, 0, 0);
        hidden();
        NewDot(off->dots, -5000, 9000, 1);
        off->on = 0;

        // Each extreme comes from a quadrant point: the arc at (-400,0), radius 20, spanning 180
        // degrees, gives -420; the one at (200,0), radius 10, spanning 0, gives 210; the one at
        // (0,300), radius 5, spanning 90, gives 305. The line end at y -77 gives minY.
        double minX, minY, maxX, maxY;
        EXPECT_EQ(d.GetDrawingExtents(minX, minY, maxX, maxY), 1);
        EXPECT_EQ(minX, -420);
        EXPECT_EQ(minY, -77);
        EXPECT_EQ(maxX, 210);
        EXPECT_EQ(maxY, 305);

        // Nothing shown: the default box.
        for (auto& line : layer->lines) {
            line->hidden = 1;
        }
        for (auto* l : {layer, more}) {
            for (auto& arc : l->arcs) {
                arc->hidden = 1;
            }
        }
        more->circles.GetHead()->hidden = 1;
        EXPECT_EQ(d.GetDrawingExtents(minX, minY, maxX, maxY), 0);
        EXPECT_EQ(minX, -150);
        EXPECT_EQ(minY, -100);
        EXPECT_EQ(maxX, 150);
        EXPECT_EQ(maxY, 100);
    }
}

TEST_F(LayerListTest, DrawingExtentsOfAnEmptyDrawingAreTheDefaultBox) {
    // Starting from zeros shows the default box is written out even when the drawing has no
    // layers.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    EXPECT_EQ(drawing.GetDrawingExtents(minX, minY, maxX, maxY), 0);
    EXPECT_EQ(minX, -150);
    EXPECT_EQ(minY, -100);
    EXPECT_EQ(maxX, 150);
    EXPECT_EQ(maxY, 100);
}

}  // namespace
}  // namespace jq
