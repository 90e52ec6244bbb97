// The arithmetic of a print job as numbers: page layout, the fit modes on drawings of several
// shapes (zero extents included), the page count and the text lines of each page.

#include "JQ/workspace/engine/print_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace jq {
namespace {

using namespace print_flags;

// 210 x 297 mm at 10 pixels a millimetre, margins 10 mm, 12 point text: text 42 px high
// (12 x 10 x 254 / 720 = 42.3), lines 56 px apart, page content (100, 100)-(2000, 2870).
constexpr PrintDevice kA4{2100, 2970, 10.0};

PRINTINFO Settings(int32_t flags) {
    PRINTINFO info;
    info.flags = flags;
    info.ll = info.rr = info.tt = info.bb = 10;
    info.fs = 12;
    info.lw = 1;
    info.z = 2.0;
    info.h = 80.0;
    return info;
}

PrintWindow Fitted(const PRINTINFO& info, double w, double h) {
    const PrintPageLayout layout = LayOutPage(info, kA4);
    PrintWindow window;
    window.farX = w;
    window.farY = h;
    window.clientRect = layout.pageRect;
    window.clientHeight = layout.pageRect.bottom;
    FitPrintScale(info, kA4.pxPerMm, layout.pageRect, window);
    return window;
}

TEST(PrintLayout, PageTextAndTitleBand) {
    PrintPageLayout layout = LayOutPage(Settings(0), kA4);
    EXPECT_EQ(layout.textH, 42);
    EXPECT_EQ(layout.lineH, 56);
    EXPECT_EQ(layout.titleH, 0);
    EXPECT_EQ(layout.pageRect, (CanvasRect{100, 100, 2000, 2870}));
    EXPECT_EQ(layout.LinesPerPage(), 49);  // 2770 / 56

    layout = LayOutPage(Settings(kTitleBand), kA4);
    EXPECT_EQ(layout.titleH, 105);  // 42 x 5 / 2
    EXPECT_EQ(layout.pageRect, (CanvasRect{100, 205, 2000, 2870}));
    EXPECT_EQ(layout.LinesPerPage(), 47);  // 2665 / 56

    // No font size and margins wider than the paper still give a page to divide by.
    PRINTINFO odd = Settings(0);
    odd.fs = 0;
    odd.ll = odd.rr = 200;
    layout = LayOutPage(odd, kA4);
    EXPECT_EQ(layout.textH, 1);
    EXPECT_EQ(layout.lineH, 1);
    EXPECT_EQ(layout.pageRect.right - layout.pageRect.left, 1);
}

// Every fit mode on a wide, a tall and a square drawing: the scale, where the drawing area
// ends, and the drawing centred in that area.
TEST(PrintLayout, FitModesOnSeveralShapes) {
    struct Case {
        int32_t mode;
        double w, h;
        double scale;
        int bottom;  // drawing area's end: the page bottom when fitting the page,
                     // else top + drawing height + 3
    };
    const Case cases[] = {
        {kFitPage, 100, 50, 19.0, 2870},  // width limits: 1900 / 100
        {kFitPage, 50, 100, 27.7, 2870},  // height limits: 2770 / 100
        {kFitPage, 100, 100, 19.0, 2870},
        {kFitWidth, 100, 50, 19.0, 100 + 950 + 3},
        {kFitWidth, 50, 100, 38.0, 100 + 3800 + 3},  // taller than the page
        {kFitWidth, 100, 100, 19.0, 100 + 1900 + 3},
        {kFixedHeight, 100, 50, 16.0, 100 + 800 + 3},  // 80 mm x 10 px / 50
        {kFixedHeight, 50, 100, 8.0, 100 + 800 + 3},
        {kFixedHeight, 100, 100, 8.0, 100 + 800 + 3},
        {0, 100, 50, 20.0, 100 + 1000 + 3},  // z = 2: 20 px a millimetre
        {0, 50, 100, 20.0, 100 + 2000 + 3},
        {0, 100, 100, 20.0, 100 + 2000 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.w << "x" << c.h);
        const PrintWindow window = Fitted(Settings(c.mode), c.w, c.h);
        EXPECT_NEAR(window.scale, c.scale, 1e-9);
        EXPECT_EQ(window.clientRect.bottom, c.bottom);
        EXPECT_EQ(window.clientHeight, c.bottom);
        // The drawing's centre (w/2, h/2) lands on the centre of the area.
        const double px = (c.w / 2 - window.originX) * window.scale;
        const double py = window.clientHeight - (c.h / 2 - window.originY) * window.scale;
        EXPECT_NEAR(px, (100 + 2000) / 2.0, 1e-6);
        EXPECT_NEAR(py, (100 + c.bottom) / 2.0, 1e-6);
    }
}

// A single point, a line along one axis, and a typed scale or height of 0 (or no number) all
// give a finite scale: a zero extent does not limit, and what has nothing to go by prints at
// true size (10 px a millimetre here).
TEST(PrintLayout, ZeroExtentsAndZeroTypedValuesGiveFiniteScales) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t mode;
        double w, h;
        double z, height;
        double scale;
    };
    const Case cases[] = {
        {kFitPage, 0, 0, 2, 80, 10.0},
        {kFitPage, 100, 0, 2, 80, 19.0},
        {kFitPage, 0, 100, 2, 80, 27.7},
        {kFitWidth, 0, 0, 2, 80, 10.0},
        {kFitWidth, 0, 100, 2, 80, 10.0},
        {kFitWidth, 100, 0, 2, 80, 19.0},
        {kFixedHeight, 0, 0, 2, 80, 10.0},
        {kFixedHeight, 100, 0, 2, 80, 10.0},
        {kFixedHeight, 0, 100, 2, 80, 8.0},
        {kFixedHeight, 50, 100, 2, 0, 10.0},
        {kFixedHeight, 50, 100, 2, -5, 10.0},
        {0, 0, 0, 2, 80, 20.0},
        {0, 50, 100, 0, 80, 10.0},
        {0, 50, 100, -1, 80, 10.0},
        {0, 50, 100, nan, 80, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.w << "x" << c.h << " z "
                                        << c.z << " h " << c.height);
        PRINTINFO info = Settings(c.mode);
        info.z = c.z;
        info.h = c.height;
        const PrintWindow window = Fitted(info, c.w, c.h);
        EXPECT_NEAR(window.scale, c.scale, 1e-9);
        for (double v : {window.originX, window.originY, window.farX, window.farY}) {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
}

// Text lines over pages: below the drawing on page 1, then a full page at a time.
TEST(PrintLayout, TextLinesSplitOverPages) {
    struct Run {
        std::size_t first, count;
        int y;
    };
    struct Case {
        const char* what;
        int32_t flags;
        bool hasDrawing;
        int drawingBottom;
        std::size_t lines;
        std::size_t firstPage;
        int pages;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        // Fitting the page leaves no room: the lines start on page 2.
        {"fit page", 0, true, 2870, 10, 0, 2, {{0, 0, 2870}, {0, 10, 100}}},
        // Drawing area to 1103: (2870 - 1103) / 56 = 31 lines below it.
        {"scale 2", 0, true, 1103, 60, 31, 2, {{0, 31, 1103}, {31, 29, 100}}},
        // Title band 105: page content from 205; drawing area to 1208; (2870 - 1208 - 105) /
        // 56 = 27 lines from 1208 + 105; then 47 a page.
        {"title band",
         kTitleBand,
         true,
         1208,
         100,
         27,
         3,
         {{0, 27, 1313}, {27, 47, 205}, {74, 26, 205}, {100, 0, 205}}},
        // Taller than page 1: no line there.
        {"drawing off page 1", 0, true, 3903, 5, 0, 2, {{0, 0, 3903}, {0, 5, 100}}},
        // No text: the drawing's page only.
        {"no text", 0, true, 2870, 0, 0, 1, {{0, 0, 2870}, {0, 0, 100}}},
        // Nothing graphical: text from the top of page 1, 49 a page.
        {"text only", 0, false, 100, 60, 49, 2, {{0, 49, 100}, {49, 11, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrintPageLayout layout = LayOutPage(Settings(c.flags), kA4);
        const std::size_t first = FirstPageLines(layout, c.hasDrawing, c.drawingBottom);
        EXPECT_EQ(first, c.firstPage);
        EXPECT_EQ(PrintPageCount(layout, c.lines, c.drawingBottom, first), c.pages);
        for (std::size_t page = 0; page < c.runs.size(); ++page) {
            const TextLineRun run = TextLinesOfPage(layout, static_cast<int>(page) + 1, c.lines,
                                                    first, c.drawingBottom);
            EXPECT_EQ(run.first, c.runs[page].first) << "page " << page + 1;
            EXPECT_EQ(run.count, c.runs[page].count) << "page " << page + 1;
            if (run.count != 0) {
                EXPECT_EQ(run.y, c.runs[page].y) << "page " << page + 1;
            }
        }
    }
}

// The count by height (lines' height plus the drawing area over the page height, plus one)
// keeps its extra page when the text ends on a page boundary, but never gives fewer pages
// than the lines take: a 188 px pitch puts only 5 lines on a 1000 px page.
TEST(PrintLayout, PageCountCoversEveryLine) {
    PRINTINFO info = Settings(0);
    info.ll = info.rr = info.tt = info.bb = 0;
    info.fs = 40;  // 141 px text, 188 px pitch
    const PrintPageLayout page1000 = LayOutPage(info, PrintDevice{1000, 1000, 10.0});
    ASSERT_EQ(page1000.lineH, 188);
    ASSERT_EQ(page1000.LinesPerPage(), 5);
    // 21 lines: 5 + 5 + 5 + 5 + 1 on five pages; by height 3948 / 1000 + 1 = 4.
    const std::size_t first = FirstPageLines(page1000, false, 0);
    EXPECT_EQ(PrintPageCount(page1000, 21, 0, first), 5);
    EXPECT_EQ(TextLinesOfPage(page1000, 5, 21, first, 0).count, 1u);

    // A 940 px page holds exactly 5 lines; 5 lines still count a second page.
    const PrintPageLayout page940 = LayOutPage(info, PrintDevice{1000, 940, 10.0});
    EXPECT_EQ(PrintPageCount(page940, 5, 0, FirstPageLines(page940, false, 0)), 2);
    EXPECT_EQ(TextLinesOfPage(page940, 2, 5, 5, 0).count, 0u);
}

}  // namespace
}  // namespace jq
