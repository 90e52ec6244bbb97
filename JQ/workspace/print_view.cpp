/*
 * Prints the view through Qt. RunPrint picks the print settings block. PrintJob then either runs
 * the print dialog and prints once, or opens a preview whose repaints call PrintViewOn.
 * PrintViewOn takes the view's print job through prepare, begin, one print call per page and end,
 * giving each page a QtPrintCanvas on a single painter. The status bar is shown while a job runs
 * and put back as it was afterwards.
 */
#include "JQ/workspace/print_view.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>

#include <algorithm>

#include "JQ/code/ui/folder_chooser.h"
#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/batch_dialog.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "platform/qt/qt_text.h"
#include "wedm/calvex.h"

namespace jq {

namespace {

using wedm::Q;

QRect RectOf(const CanvasRect& box) {
    return QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

PrintDialogRunner& DialogRunner() {
    static PrintDialogRunner runner;
    return runner;
}

bool RunPrintDialog(QPrinter& printer, QWidget* owner) {
    // An empty std::function tests false, so when no runner is set the system print dialog runs.
    if (DialogRunner()) {
        return DialogRunner()(printer, owner);
    }
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

// The block of the shipped settings, for a program that has not loaded its own.
PRINTINFO& ShippedPrintBlock() {
    // Built once. Every view without its own block shares this object, so page set-up changes made
    // to it carry over to later prints.
    static PRINTINFO info = [] {
        PRINTINFO shipped;
        shipped.flags = print_flags::kFitPage | print_flags::kDrawing | print_flags::kCodeGraphics |
                        print_flags::kCodeListing | print_flags::kDimensions;
        shipped.ll = shipped.rr = shipped.tt = shipped.bb = 10;
        shipped.lw = 1;
        shipped.fs = 12;
        shipped.z = 1.0;
        shipped.h = 100.0;
        return shipped;
    }();
    return info;
}

QWidget* OwnerOf(CJQWedmView& view) {
    // For any other ui, the owner is the active window. That may be null, and the caption is then
    // empty.
    if (auto* widget = dynamic_cast<CJQWedmViewWidget*>(&view.ui)) {
        return widget->window();
    }
    return QApplication::activeWindow();
}

// The status bar shows while a job runs and is as before afterwards.
class StatusShown {
  public:
    // qobject_cast yields null for an owner that is not the main frame, and in that case the
    // status bar is left alone.
    explicit StatusShown(QWidget* owner) : frame_(qobject_cast<CMainFrame*>(owner)) {
        if (frame_ != nullptr) {
            wasShown_ = frame_->statusBar()->isVisible();
            frame_->ShowStatusPane(true);
        }
    }
    ~StatusShown() {
        if (frame_ != nullptr) {
            frame_->ShowStatusPane(wasShown_);
        }
    }
    StatusShown(const StatusShown&) = delete;
    StatusShown& operator=(const StatusShown&) = delete;

  private:
    CMainFrame* frame_;
    bool wasShown_ = true;
};

void PrintJob(CJQWedmView& view, PRINTINFO& info, PrintMode mode, const PrintWindowBox& window) {
    QWidget* owner = OwnerOf(view);
    const QString caption = owner != nullptr ? owner->windowTitle() : QString();
    QPrinter printer(QPrinter::HighResolution);
    if (mode == PrintMode::kPrint) {
        // A cancelled dialog ends the job before anything changes.
        if (!RunPrintDialog(printer, owner)) {
            return;
        }
        // Made only after the dialog is accepted, so a cancelled dialog never shows the status
        // bar.
        StatusShown shown(owner);
        PrintViewOn(printer, view, info, window, caption);
        return;
    }
    StatusShown shown(owner);
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("printPreview"));
    // The captures by reference stay valid because exec blocks until the preview closes. Each
    // paint request runs a whole job on the preview's printer.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { PrintViewOn(*target, view, info, window, caption); });
    preview.exec();
}

void BatchCommand(CJQWedmView& view) {
    QWidget* owner = OwnerOf(view);
    std::u16string folder;
    // A zero result or an empty folder ends the command before the batch dialog opens.
    if (BrowseForFolder(folder, u"选择批转换源文件夹", owner) == 0 || folder.empty()) {
        return;
    }
    CDlgBat dialog(Q(folder), view.ui.Notifier(), owner);
    dialog.exec();
}

}  // namespace

QtPrintCanvas::QtPrintCanvas(QPainter& painter) : painter_(painter), lines_(painter) {}

void QtPrintCanvas::Text(const CanvasRect& box, std::u16string_view text) {
    painter_.save();
    painter_.setPen(Qt::black);
    painter_.drawText(RectOf(box), Qt::AlignCenter, Q(text));
    painter_.restore();
}

TextExtent QtPrintCanvas::TextSize(std::u16string_view text) {
    const QFontMetrics metrics(painter_.font(), painter_.device());
    return TextExtent{metrics.horizontalAdvance(Q(text)), metrics.height()};
}

void QtPrintCanvas::SelectFont(int height) {
    painter_.setFont(PrintFont(height, painter_.device()));
}

void QtPrintCanvas::PrintText(const CanvasRect& box, std::u16string_view text, bool alignRight) {
    const QString line = Q(text);
    const QFontMetricsF metrics(painter_.font(), painter_.device());
    const QRectF area = RectOf(box);
    const double width = metrics.horizontalAdvance(line);
    // A line wider than the box is narrowed to it: every character printed whole, none cut
    // at the margin.
    const double narrowing = width > area.width() && width > 0.0 ? area.width() / width : 1.0;
    const double left = alignRight ? area.right() - width * narrowing : area.left();
    painter_.save();
    painter_.setPen(Qt::black);
    // drawText takes a baseline point, so the origin moves down by the ascent to put the tops of
    // the glyphs at the top of the box.
    painter_.translate(left, area.top() + metrics.ascent());
    painter_.scale(narrowing, 1.0);
    painter_.drawText(QPointF(0.0, 0.0), line);
    painter_.restore();
}

QFont PrintFont(int height, QPaintDevice* device) {
    QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // The height is the glyphs' whole cell, ascent and descent: a font of that many pixels
    // per em would reach below the line and be cut there.
    int pixels = std::max(1, height);
    font.setPixelSize(pixels);
    const auto cell = [&font, device] {
        return device != nullptr ? QFontMetrics(font, device).height()
                                 : QFontMetrics(font).height();
    };
    if (const int whole = cell(); whole > height) {
        // Scales the size down by the overshoot: a height of 40 with a measured cell of 47 gives
        // 40*40/47 = 34 pixels. The loop below then steps down one pixel at a time while the cell
        // still exceeds the height.
        pixels = std::max(1, static_cast<int>(static_cast<long long>(pixels) * height / whole));
        font.setPixelSize(pixels);
        while (pixels > 1 && cell() > height) {
            font.setPixelSize(--pixels);
        }
    }
    return font;
}

bool PrintViewOn(QPrinter& printer, CJQWedmView& view, PRINTINFO& info,
                 const PrintWindowBox& window, const QString& caption) {
    ViewPrintJob job(view, info);
    // OnEndPrinting runs on both exits, so the prepare is paired with an end even when the painter
    // cannot begin.
    job.OnPreparePrinting(window);
    QPainter painter;
    if (!painter.begin(&printer)) {
        job.OnEndPrinting();
        return false;
    }
    PrintDevice device;
    device.horzRes = printer.width();
    device.vertRes = printer.height();
    // Logical dots per inch divided by 25.4 gives pixels per millimetre; at 600 dpi that is about
    // 23.6.
    device.pxPerMm = printer.logicalDpiY() / 25.4;
    const int pages = job.OnBeginPrinting(device);
    // A from-page of 0 means no range was chosen, and the end is clamped to the page count. With 5
    // pages and a range of 2 to 9, pages 2 to 5 print.
    const int first = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pages) : pages;
    const std::u16string title = caption.toStdU16String();
    for (int page = first; page <= last; ++page) {
        // newPage is called only between pages, so no blank page trails the job.
        if (page > first) {
            printer.newPage();
        }
        QtPrintCanvas canvas(painter);
        job.OnPrint(canvas, page, title);
    }
    painter.end();
    job.OnEndPrinting();
    return true;
}

void SetPrintDialogRunner(PrintDialogRunner runner) {
    DialogRunner() = std::move(runner);
}

static PRINTINFO& PrintBlockOf(CJQWedmView& view) {
    return view.settings.printBlock != nullptr ? *view.settings.printBlock : ShippedPrintBlock();
}

void RunPrint(CJQWedmView& view, PrintMode mode, const PrintWindowBox& window) {
    PrintJob(view, PrintBlockOf(view), mode, window);
}

// Page set-up edits the same block that the next RunPrint on this view will use.
void RunPrintSetup(CJQWedmView& view) {
    PrintInfoSetting(&TheDatabase(), &PrintBlockOf(view));
}

void RunBatchConversion(CJQWedmView& view) {
    BatchCommand(view);
}

}  // namespace jq
