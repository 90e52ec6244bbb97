#pragma once
// One print job of the view: the text lines (document information and the code listing), the
// world window of the page, the drawing and the text lines of each page and the title band.
// The view's world window describes the printer page while the job runs, so the scene
// renderer draws on the printer unchanged; the job puts the screen's window back at its end.
// The printer side (Qt) supplies the page's metrics and a canvas for each page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/engine/canvas.h"
#include "JQ/workspace/engine/print_layout.h"

namespace jq {

class CJQWedmView;
class CDot;

// A canvas on a printer page: the scene renderer's calls, plus text in the print font.
class PrintCanvas : public Canvas {
  public:
    // The print font of this height in device pixels (fixed pitch, width half the height).
    virtual void SelectFont(int height) = 0;
    // Black text at the top of the box, left-aligned or right-aligned.
    virtual void PrintText(const CanvasRect& box, std::u16string_view text, bool alignRight) = 0;
};

// The world rectangle dragged by "打印窗口图形".
struct PrintWindowBox {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

class ViewPrintJob {
  public:
    ViewPrintJob(CJQWedmView& view, PRINTINFO& info);

    // The job's text lines and the screen's window, kept for the end. The window box is the
    // one of the print-window command (used while its flag is set).
    void OnPreparePrinting(const PrintWindowBox& windowBox = {});
    // The page layout, the world window to print and its scale; returns the page count.
    int OnBeginPrinting(const PrintDevice& device);
    // Page n, from 1; `caption` heads the title band.
    void OnPrint(PrintCanvas& canvas, int page, std::u16string_view caption);
    // The screen's window comes back.
    void OnEndPrinting();

    const std::vector<std::u16string>& TextLines() const { return lines_; }
    const PrintPageLayout& Layout() const { return layout_; }
    int PageCount() const { return pages_; }
    // Where the drawing area ends on page 1, and whether anything graphical was laid out.
    int DrawingBottom() const { return drawingBottom_; }
    bool HasDrawing() const { return hasDrawing_; }

  private:
    void BuildTextLines();
    void PrintDrawing(PrintCanvas& canvas);
    void PrintTextLines(PrintCanvas& canvas, int page);
    void PrintPointCross(PrintCanvas& canvas, const CDot& dot);
    void PrintTitleBand(PrintCanvas& canvas, int page, std::u16string_view caption);

    CJQWedmView& view_;
    PRINTINFO& info_;
    PrintWindowBox windowBox_;
    std::vector<std::u16string> lines_;
    PrintPageLayout layout_;
    int pages_ = 1;
    int drawingBottom_ = 0;
    bool hasDrawing_ = false;
    std::size_t firstPageLines_ = 0;
    double savedOriginX_ = 0.0;
    double savedOriginY_ = 0.0;
    double savedScale_ = 1.0;
    CanvasRect savedClientRect_;
    int savedClientHeight_ = 0;
};

}  // namespace jq
