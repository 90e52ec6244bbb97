#pragma once
// Printing the view on a QPrinter: the print canvas on a painter, one job over all its pages,
// the print dialog and the print preview; and the program's print, page set-up and batch
// conversion commands in the command registry.

#include <QFont>
#include <QPainter>
#include <QString>

#include <functional>

#include "JQ/workspace/engine/print_commands.h"
#include "JQ/workspace/qt_canvas.h"

class QPaintDevice;
class QPrinter;
class QWidget;

namespace jq {

// The print canvas: lines through the view's canvas, black text in a fixed-pitch font.
class QtPrintCanvas : public PrintCanvas {
  public:
    explicit QtPrintCanvas(QPainter& painter);

    void SetPen(const CanvasPen& pen) override { lines_.SetPen(pen); }
    void Segment(int x1, int y1, int x2, int y2) override { lines_.Segment(x1, y1, x2, y2); }
    void Polyline(const CanvasPoint* points, std::size_t count) override {
        lines_.Polyline(points, count);
    }
    void Dot(int x, int y) override { lines_.Dot(x, y); }
    void FillRect(const CanvasRect& rect, std::uint32_t colour) override {
        lines_.FillRect(rect, colour);
    }
    // Dimension texts: black on the paper, centred in the box.
    void Text(const CanvasRect& box, std::u16string_view text) override;
    TextExtent TextSize(std::u16string_view text) override;
    void SelectFont(int height) override;
    void PrintText(const CanvasRect& box, std::u16string_view text, bool alignRight) override;

  private:
    QPainter& painter_;
    QtCanvas lines_;
};

// The print font of a text height in device pixels: fixed pitch, its ascent and descent
// within the height.
QFont PrintFont(int height, QPaintDevice* device);

// One whole job of the view on the printer (its page range, when one was chosen); false when
// the printer could not be painted on. The view's screen window is back afterwards.
bool PrintViewOn(QPrinter& printer, CJQWedmView& view, PRINTINFO& info,
                 const PrintWindowBox& window, const QString& caption);

// The print dialog before printing: true to print. Tests put a scripted one in place of the
// system dialog; an empty function restores it.
using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* owner)>;
void SetPrintDialogRunner(PrintDialogRunner runner);

// The view's print job, page set-up and batch conversion, with the program's print settings
// block (the settings record's, or a block of the shipped defaults).
void RunPrint(CJQWedmView& view, PrintMode mode, const PrintWindowBox& window);
void RunPrintSetup(CJQWedmView& view);
void RunBatchConversion(CJQWedmView& view);

}  // namespace jq
