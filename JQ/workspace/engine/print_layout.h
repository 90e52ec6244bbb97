#pragma once
// The arithmetic of a print job: text and title heights, the content rectangle of a page, the
// scale that puts the drawing on the page by the print settings, the number of pages and which
// text lines go on which page. Device pixels throughout; no drawing happens here.

#include <cstddef>
#include <cstdint>

#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/engine/canvas.h"

namespace jq {

// What the printer tells about its page.
struct PrintDevice {
    int horzRes = 0;       // printable width in device pixels
    int vertRes = 0;       // printable height in device pixels
    double pxPerMm = 0.0;  // device pixels per millimetre, vertical
};

struct PrintPageLayout {
    int textH = 1;        // text height
    int titleH = 0;       // height of the title band, 0 without one
    int lineH = 1;        // pitch of the text lines
    CanvasRect pageRect;  // page content, below the title band

    int PageHeight() const { return pageRect.bottom - pageRect.top; }
    // Lines on a page of their own; at least one, so that every line finds a page.
    int LinesPerPage() const { return PageHeight() / lineH > 0 ? PageHeight() / lineH : 1; }
};

// Heights at least one pixel and a page at least one pixel high, whatever the settings hold,
// so that no later step divides by zero.
PrintPageLayout LayOutPage(const PRINTINFO& info, const PrintDevice& device);

// The world window of the printed drawing and the drawing area on the page.
struct PrintWindow {
    double originX = 0.0;
    double originY = 0.0;
    double farX = 0.0;
    double farY = 0.0;
    double scale = 1.0;  // device pixels per millimetre of the drawing
    int clientHeight = 0;
    CanvasRect clientRect;
};

// The scale of the drawing in the window's world box [originX, farX] x [originY, farY] by the
// fit mode of `info`, then the drawing area ends just below the drawing and the drawing is
// centred in it. The window starts with clientRect = pageRect and clientHeight = its bottom.
// A zero extent does not limit a fit; a mode that has nothing to go by (a single point, a zero
// width or height for its own direction, a typed scale or height that is not positive) prints
// at true size. The scale is always finite and positive.
void FitPrintScale(const PRINTINFO& info, double pxPerMm, const CanvasRect& pageRect,
                   PrintWindow& window);

// Pages of the job: the drawing area of page 1 and every text line; one page without text.
// `drawingBottom` is where the drawing area ends on page 1; `firstPageLines` the lines printed
// below it.
int PrintPageCount(const PrintPageLayout& layout, std::size_t lineCount, int drawingBottom,
                   std::size_t firstPageLines);

// The text lines of one page (from 1): `count` lines from index `first`, the first drawn at y.
struct TextLineRun {
    std::size_t first = 0;
    std::size_t count = 0;
    int y = 0;
};

// Lines that fit on page 1 below a drawing area ending at `drawingBottom`; with no drawing area
// (`hasDrawing` false) page 1 holds a full page of lines from its top.
std::size_t FirstPageLines(const PrintPageLayout& layout, bool hasDrawing, int drawingBottom);

TextLineRun TextLinesOfPage(const PrintPageLayout& layout, int page, std::size_t lineCount,
                            std::size_t firstPageLines, int drawingBottom);

}  // namespace jq
