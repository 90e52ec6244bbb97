/*
 * Works out the arithmetic of a print job in device pixels. LayOutPage runs first, and its
 * pageRect feeds the other functions. FitPrintScale sizes and centres the drawing window and may
 * shrink the drawing area. FirstPageLines, PrintPageCount and TextLinesOfPage share one rule: page
 * 1 holds the drawing area and the lines below it, and each later page holds LinesPerPage lines
 * from its top.
 */
#include "JQ/workspace/engine/print_layout.h"

#include <algorithm>
#include <cmath>

namespace jq {

namespace {

// Rejects NaN, infinity, zero and negative values.
bool Positive(double value) {
    return std::isfinite(value) && value > 0.0;
}

}  // namespace

PrintPageLayout LayOutPage(const PRINTINFO& info, const PrintDevice& device) {
    PrintPageLayout layout;
    const double px = device.pxPerMm;
    // For example, fs 10 at 10 px/mm gives 10·10·254/720 = 35.27, so textH is 35. The title band
    // is then 87 pixels and the line pitch 46.
    layout.textH = std::max(1, static_cast<int>(info.fs * px * 254 / 720));
    layout.titleH = (info.flags & print_flags::kTitleBand) != 0 ? layout.textH * 5 / 2 : 0;
    layout.lineH = std::max(1, layout.textH * 4 / 3);
    CanvasRect& r = layout.pageRect;
    r.left = static_cast<int>(info.ll * px);
    // The content starts below the title band; PrintTitleBand draws in the titleH pixels above it.
    r.top = static_cast<int>(info.tt * px) + layout.titleH;
    r.right = device.horzRes - static_cast<int>(info.rr * px);
    r.bottom = device.vertRes - static_cast<int>(info.bb * px);
    // Margins wider than the paper leave a page of one pixel rather than none.
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    return layout;
}

void FitPrintScale(const PRINTINFO& info, double pxPerMm, const CanvasRect& pageRect,
                   PrintWindow& window) {
    const double w = window.farX - window.originX;
    const double h = window.farY - window.originY;
    const double pageW = pageRect.right - pageRect.left;
    const double pageH = pageRect.bottom - pageRect.top;
    const double trueSize = Positive(pxPerMm) ? pxPerMm : 1.0;
    double scale = 0.0;
    int spare = 0;
    // The smaller of the width and height scales is used, and a zero extent is skipped. A page of
    // 2000×3000 and a box of 100×300 give 20 and 10, so the scale is 10.
    if ((info.flags & print_flags::kFitPage) != 0) {
        if (w > 0.0) {
            scale = pageW / w;
        }
        if (h > 0.0 && (scale == 0.0 || pageH / h < scale)) {
            scale = pageH / h;
        }
    } else if ((info.flags & print_flags::kFitWidth) != 0) {
        scale = w > 0.0 ? pageW / w : 0.0;
    } else if ((info.flags & print_flags::kFixedHeight) != 0) {
        scale = h > 0.0 ? info.h * pxPerMm / h : 0.0;
    } else {
        scale = info.z * pxPerMm;
    }
    // A mode that has nothing to go by, or a degenerate result, prints at true size.
    if (!Positive(scale)) {
        scale = trueSize;
    }
    // Outside fit-page mode, the drawing area shrinks to the drawing's height plus 3 pixels. With
    // top 100, bottom 3000, scale 10 and h 100, spare is 1897 and the bottom becomes 1103. A
    // drawing taller than the page makes spare negative and moves the bottom down.
    if ((info.flags & print_flags::kFitPage) == 0) {
        spare = pageRect.bottom - static_cast<int>(scale * h) - pageRect.top - 3;
    }
    window.scale = scale;
    window.clientHeight -= spare;
    window.clientRect.bottom -= spare;

    // The box is widened by mx world units on each side. Scale 10, page columns 100..1900 and w
    // 100 give mx = 100 − 50 = 50.
    const double mx = (pageRect.right + pageRect.left) / (2 * scale) - w / 2;
    window.originX -= mx;
    window.farX += mx;
    // Vertical centring uses the shrunk drawing area. In the example above it is 1003 pixels high,
    // which gives my 0.15.
    const double my = (window.clientRect.bottom - window.clientRect.top) / (2 * scale) - h / 2;
    window.originY -= my;
    window.farY += my;
}

std::size_t FirstPageLines(const PrintPageLayout& layout, bool hasDrawing, int drawingBottom) {
    if (!hasDrawing) {
        return static_cast<std::size_t>(layout.LinesPerPage());
    }
    // This room matches TextLinesOfPage, which starts page 1's text titleH below drawingBottom.
    // Bottom 3000, drawing bottom 1103, titleH 87 and pitch 46 give 39 lines.
    const int room = layout.pageRect.bottom - drawingBottom - layout.titleH;
    return room > 0 ? static_cast<std::size_t>(room / layout.lineH) : 0;
}

int PrintPageCount(const PrintPageLayout& layout, std::size_t lineCount, int drawingBottom,
                   std::size_t firstPageLines) {
    // Without text the drawing is all there is: no blank sheet after it.
    if (lineCount == 0) {
        return 1;
    }
    const long long textHeight = static_cast<long long>(layout.lineH) * lineCount;
    // The page count by total height is the text height plus the drawing area, divided by the page
    // height, plus one. For example, 100 lines of 46 give 4600, plus 1103 makes 5703, and
    // 5703/2900 + 1 = 2 + 1 = 3.
    const long long byHeight = (textHeight + drawingBottom) / layout.PageHeight() + 1;
    // The pages the lines really take: a page holds fewer lines than its height when the
    // pitch does not divide it.
    long long needed = 1;
    // This counts the lines left after page 1, rounded up to whole pages. With 39 lines on page 1
    // and 63 per page, 61 lines remain and take one page, so needed is 2.
    if (lineCount > firstPageLines) {
        const std::size_t per = static_cast<std::size_t>(layout.LinesPerPage());
        needed += static_cast<long long>((lineCount - firstPageLines + per - 1) / per);
    }
    return static_cast<int>(std::max({byHeight, needed, 1LL}));
}

TextLineRun TextLinesOfPage(const PrintPageLayout& layout, int page, std::size_t lineCount,
                            std::size_t firstPageLines, int drawingBottom) {
    TextLineRun run;
    const std::size_t per = static_cast<std::size_t>(layout.LinesPerPage());
    std::size_t wanted = per;
    if (page <= 1) {
        run.first = 0;
        wanted = firstPageLines;
        run.y = drawingBottom + layout.titleH;
    } else {
        // Page n starts after page 1's lines and n − 2 full pages.
        run.first = firstPageLines + static_cast<std::size_t>(page - 2) * per;
        run.y = layout.pageRect.top;
    }
    // A page past the last line gets an empty run.
    if (run.first >= lineCount) {
        run.first = lineCount;
        return run;
    }
    run.count = std::min(wanted, lineCount - run.first);
    return run;
}

}  // namespace jq
