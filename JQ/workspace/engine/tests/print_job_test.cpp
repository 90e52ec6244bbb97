// A print job of the view on a recording canvas: pens by layer colour and in all-black mode,
// construction lines, crosses of isolated points, the title band, the document lines, and the
// screen's window restored at the end.

#include "JQ/workspace/engine/print_job.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "JQ/model/element_factory.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "JQ/workspace/engine/tests/recording_canvas.h"

namespace jq {
namespace {

using namespace print_flags;

// The recording canvas's calls, plus the print font and the printed texts.
class RecordingPrintCanvas : public PrintCanvas {
  public:
    void SetPen(const CanvasPen& pen) override { record.SetPen(pen); }
    void Segment(int x1, int y1, int x2, int y2) override { record.Segment(x1, y1, x2, y2); }
    void Polyline(const CanvasPoint* points, std::size_t count) override {
        record.Polyline(points, count);
    }
    void Dot(int x, int y) override { record.Dot(x, y); }
    void FillRect(const CanvasRect& rect, std::uint32_t colour) override {
        record.FillRect(rect, colour);
    }
    void Text(const CanvasRect& box, std::u16string_view text) override { record.Text(box, text); }
    TextExtent TextSize(std::u16string_view text) override { return record.TextSize(text); }
    void SelectFont(int height) override { fontHeight = height; }
    void PrintText(const CanvasRect& box, std::u16string_view text, bool alignRight) override {
        printed.push_back({box, std::u16string(text), alignRight});
    }
    struct Printed {
        CanvasRect box;
        std::u16string text;
        bool right;
    };
    testing::RecordingCanvas record;
    int fontHeight = 0;
    std::vector<Printed> printed;
};

// 100 x 140 mm at 4 pixels a millimetre, 5 mm margins: page content (20, 20)-(380, 540).
constexpr PrintDevice kDevice{400, 560, 4.0};

class PrintJobTest : public ::testing::Test {
  protected:
    PrintJobTest() {
        CLayer* white = h.view.currentLayer;
        white->colour = 0xFFFFFF;
        NewLine(0, 40, 0, white->lines, 0, 0);
        NewDot(white->dots, 20, 10, 0);
        CLayer* pale = h.view.layers.AddLayer(u"pale", 1, 0xFFFFF0, 0);
        NewLine(0, 40, 20, pale->lines, 0, 20);
        // The window of the last screen paint holds the point.
        h.view.layers.windowX1 = -100;
        h.view.layers.windowY1 = 100;
        h.view.layers.windowX2 = 100;
        h.view.layers.windowY2 = -100;
        info.ll = info.rr = info.tt = info.bb = 5;
        info.lw = 2;
        info.fs = 10;
        info.z = 1.0;
    }

    RecordingPrintCanvas PrintPage1() {
        ViewPrintJob job(h.view, info);
        job.OnPreparePrinting();
        job.OnBeginPrinting(kDevice);
        RecordingPrintCanvas canvas;
        job.OnPrint(canvas, 1, u"图 - JQ");
        job.OnEndPrinting();
        return canvas;
    }

    testing::EngineHarness h;
    PRINTINFO info;
};

TEST_F(PrintJobTest, LayerColoursWhiteAsBlackPointsAsCrossesAndTheWindowBack) {
    const double originX = h.view.originX;
    const double scale = h.view.scale;
    const ClientRect client = h.view.clientRect;
    info.flags = kDrawing | kPoints | kConstructionLines;
    const RecordingPrintCanvas canvas = PrintPage1();

    // 1:1 at 4 px/mm: the 40 x 20 drawing is 160 px wide, centred in 20..380; the drawing area
    // ends 3 px below it (20 + 80 + 3).
    const auto black = canvas.record.Strokes(0x000000);
    const auto pale = canvas.record.Strokes(0xFFFFF0);
    ASSERT_EQ(pale.size(), 1u);
    EXPECT_EQ(pale[0].first, (CanvasPoint{120, 21}));
    EXPECT_EQ(pale[0].second, (CanvasPoint{280, 21}));
    // The white layer's line, bottom of the drawing at y 103 - 2 = 101, and the cross of its
    // point at (200, 61): 180 px arms, with the layer's pen, the line's width lw.
    EXPECT_NE(std::find(black.begin(), black.end(),
                        std::make_pair(CanvasPoint{120, 101}, CanvasPoint{280, 101})),
              black.end());
    EXPECT_NE(std::find(black.begin(), black.end(),
                        std::make_pair(CanvasPoint{110, 61}, CanvasPoint{290, 61})),
              black.end());
    EXPECT_NE(std::find(black.begin(), black.end(),
                        std::make_pair(CanvasPoint{200, -29}, CanvasPoint{200, 151})),
              black.end());
    for (const auto& call : canvas.record.calls) {
        if (call.kind == testing::CanvasCall::kSegment && call.pen.colour == 0x000000) {
            EXPECT_EQ(call.pen.width, 2);
        }
    }
    // The axes as construction lines, green dash-dot-dot of one pixel.
    const auto green = canvas.record.Strokes(0x00FF00);
    EXPECT_FALSE(green.empty());
    EXPECT_EQ(canvas.fontHeight, 14);  // 10 pt x 4 px/mm x 254 / 720 = 14.1
    // The screen's window is back.
    EXPECT_EQ(h.view.originX, originX);
    EXPECT_EQ(h.view.scale, scale);
    EXPECT_EQ(h.view.clientRect.bottom, client.bottom);
    EXPECT_EQ(h.view.clientHeight, client.bottom);
}

TEST_F(PrintJobTest, AllBlackPrintsEverythingBlackWithTheLineWidth) {
    info.flags = kDrawing | kPoints | kConstructionLines | kAllBlack | kTitleBand;
    const RecordingPrintCanvas canvas = PrintPage1();
    for (const auto& call : canvas.record.calls) {
        if (call.kind != testing::CanvasCall::kSegment &&
            call.kind != testing::CanvasCall::kPolyline) {
            continue;
        }
        // Only the title band's rule keeps its grey.
        EXPECT_TRUE(call.pen.colour == 0x000000 || call.pen.colour == 0x333333);
    }
    EXPECT_TRUE(canvas.record.Strokes(0xFFFFF0).empty());
    // Title band: caption left, page number right, at the band's top above the content.
    ASSERT_GE(canvas.printed.size(), 2u);
    EXPECT_EQ(canvas.printed[0].text, u"图 - JQ");
    EXPECT_FALSE(canvas.printed[0].right);
    EXPECT_EQ(canvas.printed[1].text, u"第 1 页");
    EXPECT_TRUE(canvas.printed[1].right);
    EXPECT_EQ(canvas.printed[0].box.top, 20);
}

TEST_F(PrintJobTest, DocumentLinesWithWriterAndMaterialBesideThem) {
    h.view.layers.info = {u"板", u"李", u"乙", u"45钢", u"急"};
    info.flags = kDocumentInfo;
    ViewPrintJob job(h.view, info);
    job.OnPreparePrinting();
    EXPECT_EQ(job.TextLines(),
              (std::vector<std::u16string>{u"图名 板", u"客户 乙", u"备注 急", u" "}));
    EXPECT_EQ(job.OnBeginPrinting(kDevice), 1);
    EXPECT_FALSE(job.HasDrawing());
    RecordingPrintCanvas canvas;
    job.OnPrint(canvas, 1, u"");
    job.OnEndPrinting();
    ASSERT_EQ(canvas.printed.size(), 6u);
    // From the top of the page content, the second column from the middle of the line.
    EXPECT_EQ(canvas.printed[0].box.top, 20);
    EXPECT_EQ(canvas.printed[1].text, u"制图 李");
    EXPECT_EQ(canvas.printed[1].box.left, 200);
    EXPECT_EQ(canvas.printed[3].text, u"材料 45钢");
    EXPECT_TRUE(job.TextLines().empty());
}

}  // namespace
}  // namespace jq
