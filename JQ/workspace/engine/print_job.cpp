/*
 * Runs one print job on the view's own world window. OnPreparePrinting saves the screen's window
 * and builds the text lines. OnBeginPrinting lays out the page, chooses the world box and rewrites
 * the view's origin, scale and client rectangle to describe the printer page. OnPrint draws each
 * page, and OnEndPrinting restores the saved window and repaints. OnPrint relies on the layout,
 * drawing bottom and first-page line count from OnBeginPrinting, and the view stays in page
 * coordinates until OnEndPrinting. The drawing is printed on page 1 only; the text lines fill the
 * space below it and the pages after it.
 */
#include "JQ/workspace/engine/print_job.h"

#include <algorithm>
#include <string>

#include "JQ/code/bcode.h"
#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "platform/text_codec.h"
#include "wedm/calvex.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

constexpr std::uint32_t kBlack = 0x000000;
// Layers this light would vanish on paper.
constexpr std::uint32_t kWhiteLayers = 0xFFFFF1;
constexpr std::uint32_t kRuleColour = 0x333333;
constexpr std::uint32_t kCodeColour = 0x7F00FF;
// Half the arm of an isolated point's cross, in device pixels.
constexpr int kCrossArm = 90;

bool Has(const PRINTINFO& info, std::int32_t flag) {
    return (info.flags & flag) != 0;
}

// The box starts inside out, so Valid is false until extents fill it, and merging a valid box into
// an empty one gives the valid box unchanged.
struct Box {
    double minX = 1e10;
    double minY = 1e10;
    double maxX = -1e10;
    double maxY = -1e10;

    bool Valid() const { return minX <= maxX && minY <= maxY; }
    void Merge(const Box& other) {
        minX = std::min(minX, other.minX);
        minY = std::min(minY, other.minY);
        maxX = std::max(maxX, other.maxX);
        maxY = std::max(maxY, other.maxY);
    }
};

}  // namespace

ViewPrintJob::ViewPrintJob(CJQWedmView& view, PRINTINFO& info) : view_(view), info_(info) {}

void ViewPrintJob::OnPreparePrinting(const PrintWindowBox& windowBox) {
    windowBox_ = windowBox;
    savedOriginX_ = view_.originX;
    savedOriginY_ = view_.originY;
    savedScale_ = view_.scale;
    savedClientRect_ = {view_.clientRect.left, view_.clientRect.top, view_.clientRect.right,
                        view_.clientRect.bottom};
    savedClientHeight_ = view_.clientHeight;
    // The lines are built here because OnBeginPrinting needs their count for the pages.
    BuildTextLines();
}

void ViewPrintJob::BuildTextLines() {
    lines_.clear();
    // The info block is title, customer, remark and a blank line. PrintTextLines adds the writer
    // and material on the right half of the first two lines.
    if (Has(info_, print_flags::kDocumentInfo)) {
        const DrawingInfo& about = view_.layers.info;
        lines_.push_back(u"图名 " + about.title);
        lines_.push_back(u"客户 " + about.customer);
        lines_.push_back(u"备注 " + about.remark);
        lines_.push_back(u" ");
    }
    const CBCodeList& code = view_.codeList;
    // Without the listing flag or without records, only the info lines remain.
    if (!Has(info_, print_flags::kCodeListing) || code.records.empty()) {
        return;
    }
    lines_.push_back(u"基准补偿=" + wedm::FixedText16(code.Offset * code.OffsetSide, 2) +
                     u",尖点圆弧=" + wedm::FixedText16(code.CornerRadius, 2) + u";下料尺寸=" +
                     wedm::FixedText16(code.SizeX, 2) + u"×" + wedm::FixedText16(code.SizeY, 2) +
                     u";计费长度(含单次引线)=" + wedm::FixedText16(code.EffLen, 2));
    lines_.push_back(u" ");
    const std::int32_t kind = code.CodeType;
    // The listing is the head line, one line per record, then the end line.
    lines_.emplace_back(GetHeadString(kind, 0.0, 0.0, u""));
    // The options word of the code listing.
    std::uint32_t options = wedm::code_flags::kAnnotate | wedm::code_flags::kMillimetres;
    if (view_.settings.zeroField != 0) {
        options |= wedm::code_flags::kKeepZeros;
    }
    // Relative to the start point, as the head line and the code file give them.
    double x = 0.0;
    double y = 0.0;
    int counter = 1;
    std::u16string prefix;
    for (const CBCode& record : code.records) {
        code.FormatCodeLineNumber(prefix, 1, record, counter);
        // x and y are passed by address and outlive each call, so whatever GetMainString leaves in
        // them carries on to the next record.
        lines_.emplace_back(GetMainString(&record, kind & 63, options, &x, &y, prefix.c_str()));
    }
    lines_.emplace_back(GetEndString(kind, nullptr));
}

int ViewPrintJob::OnBeginPrinting(const PrintDevice& device) {
    layout_ = LayOutPage(info_, device);
    const CanvasRect& page = layout_.pageRect;
    // FitPrintScale expects the client height to start at the page bottom.
    view_.clientHeight = page.bottom;

    Box box;
    bool found = false;
    // A window print takes the dragged box alone and ignores every extent below.
    if (Has(info_, print_flags::kWindowPrint)) {
        box = {windowBox_.minX, windowBox_.minY, windowBox_.maxX, windowBox_.maxY};
        found = true;
    } else {
        if (Has(info_, print_flags::kDrawing)) {
            // When there are no extents, the box is reset to empty so the merges below start from
            // nothing.
            found = view_.layers.GetDrawingExtents(box.minX, box.minY, box.maxX, box.maxY) != 0;
            if (!found) {
                box = Box{};
            }
        }
        // Empty code or no marks add nothing: their boxes would be inside out.
        if (Has(info_, print_flags::kCodeGraphics) && !view_.codeList.records.empty()) {
            Box code;
            view_.codeList.GetCodeExtents(1, code.minX, code.minY, code.maxX, code.maxY);
            if (code.Valid()) {
                box.Merge(code);
                found = true;
            }
        }
        if (Has(info_, print_flags::kDimensions)) {
            Box marks;
            view_.layers.marks.GetExtents(1, marks.minX, marks.minY, marks.maxX, marks.maxY);
            if (marks.Valid()) {
                box.Merge(marks);
                found = true;
            }
        }
    }
    // found stays false only when no source gave a valid box. The job then prints text only and
    // draws nothing on page 1.
    hasDrawing_ = found;
    if (found) {
        PrintWindow window;
        window.originX = box.minX;
        window.originY = box.minY;
        window.farX = box.maxX;
        window.farY = box.maxY;
        window.clientHeight = view_.clientHeight;
        window.clientRect = page;
        // The fitted window is copied into the view, so the scene renderer maps world points onto
        // this page.
        FitPrintScale(info_, device.pxPerMm, page, window);
        view_.originX = window.originX;
        view_.originY = window.originY;
        view_.farX = window.farX;
        view_.farY = window.farY;
        view_.scale = window.scale;
        view_.clientHeight = window.clientHeight;
        view_.clientRect = {window.clientRect.left, window.clientRect.top, window.clientRect.right,
                            window.clientRect.bottom};
        // The fit may have moved the bottom up to just below the drawing, and the text starts from
        // there.
        drawingBottom_ = window.clientRect.bottom;
    } else {
        // Only text: it starts at the top of page 1.
        view_.clientRect = {page.left, page.top, page.right, page.top};
        drawingBottom_ = page.top - layout_.titleH;
    }
    firstPageLines_ = FirstPageLines(layout_, hasDrawing_, drawingBottom_);
    pages_ = PrintPageCount(layout_, lines_.size(), drawingBottom_, firstPageLines_);
    return pages_;
}

void ViewPrintJob::OnPrint(PrintCanvas& canvas, int page, std::u16string_view caption) {
    canvas.SelectFont(layout_.textH);
    // The drawing belongs to page 1 alone; later pages carry only text.
    if (hasDrawing_ && page <= 1) {
        PrintDrawing(canvas);
    }
    PrintTextLines(canvas, page);
    if (Has(info_, print_flags::kTitleBand)) {
        PrintTitleBand(canvas, page, caption);
    }
}

void ViewPrintJob::PrintTitleBand(PrintCanvas& canvas, int page, std::u16string_view caption) {
    const CanvasRect& r = layout_.pageRect;
    // LayOutPage pushed pageRect.top down by titleH, so the band sits just above the content. With
    // textH 40 and titleH 100, the text takes the band's first 40 pixels and the rule lies 50
    // below the band's top.
    const int top = r.top - layout_.titleH;
    const CanvasRect band{r.left, top, r.right, top + layout_.textH};
    // The caption is left-aligned and the page number right-aligned in the same band.
    canvas.PrintText(band, caption, false);
    canvas.PrintText(band, u"第 " + wedm::Utf8ToUtf16(std::to_string(page)) + u" 页", true);
    canvas.SetPen(CanvasPen{kRuleColour, std::max(1, info_.lw), PenStyle::kSolid});
    const int ruleY = top + layout_.titleH / 2;
    canvas.Segment(r.left, ruleY, r.right, ruleY);
}

void ViewPrintJob::PrintDrawing(PrintCanvas& canvas) {
    SceneRenderer renderer(view_, canvas);
    const bool black = Has(info_, print_flags::kAllBlack);
    const int width = std::max(1, info_.lw);
    // In all-black mode, guide and dimension pens keep their style and width but lose their
    // colour.
    const auto pick = [black](CanvasPen pen) {
        if (black) {
            pen.colour = kBlack;
        }
        return pen;
    };
    CLayerList& layers = view_.layers;

    if (Has(info_, print_flags::kConstructionLines)) {
        // Construction lines are drawn first so that the layers paint over them. Hidden refers are
        // skipped, and axis refers are skipped unless the view shows axes.
        renderer.UsePen(pick(CanvasPen{0x00FF00, 1, PenStyle::kDashDotDot}));
        for (auto& layer : layers) {
            if (layer->on == 0) {
                continue;
            }
            for (auto& refer : layer->refers) {
                if (refer->hidden != 0 || (refer->axis != 0 && view_.settings.showAxes == 0)) {
                    continue;
                }
                renderer.DrawInfiniteLine(refer->angle, refer->x, refer->y);
            }
        }
    }
    if (Has(info_, print_flags::kDimensions)) {
        renderer.UsePen(pick(CanvasPen{0xFF0000, 1, PenStyle::kSolid}));
        for (const auto& mark : layers.marks) {
            renderer.DrawMark(*mark);
        }
    }
    // In all-black mode one pen is set for every layer; otherwise each layer sets its own pen
    // below.
    if (black) {
        renderer.UsePen(CanvasPen{kBlack, width, PenStyle::kSolid});
    }
    if (Has(info_, print_flags::kDrawing)) {
        for (auto& layer : layers) {
            if (layer->on == 0) {
                continue;
            }
            if (!black) {
                // Colours at or above kWhiteLayers print black, so near-white layers stay visible
                // on paper.
                const auto colour = static_cast<std::uint32_t>(layer->colour);
                renderer.UsePen(
                    CanvasPen{colour >= kWhiteLayers ? kBlack : colour, width, PenStyle::kSolid});
            }
            for (const auto& line : layer->lines) {
                if (line->hidden == 0) {
                    renderer.DrawSegment(line->x1, line->y1, line->x2, line->y2);
                }
            }
            for (const auto& circle : layer->circles) {
                if (circle->hidden == 0) {
                    renderer.DrawWorldArc(circle->r, 0.0, kTwoPi, circle->cx, circle->cy);
                }
            }
            for (const auto& arc : layer->arcs) {
                if (arc->hidden == 0) {
                    renderer.DrawWorldArc(arc->r, arc->a1, arc->a2, arc->cx, arc->cy);
                }
            }
            if (Has(info_, print_flags::kPoints)) {
                // The crosses go to the canvas directly rather than through the renderer, so the
                // renderer is flushed before them.
                renderer.Flush();
                for (const auto& dot : layer->dots) {
                    PrintPointCross(canvas, *dot);
                }
            }
        }
    }
    if (Has(info_, print_flags::kCodeGraphics)) {
        if (!black) {
            renderer.UsePen(CanvasPen{kCodeColour, 1, PenStyle::kDashDotDot});
        }
        const CBCodeList& code = view_.codeList;
        // The path is walked from the start point, adding each record's Dx and Dy. An arc's centre
        // is the current point minus StartX and StartY. Records of neither kind are skipped
        // without moving the point. For example, start (0,0) and a line with Dx 10 give
        // (0,0)-(10,0); an arc after it with StartX 5 and StartY 0 is centred at (5,0).
        double x = code.StartPt.x;
        double y = code.StartPt.y;
        for (const CBCode& record : code.records) {
            if (wedm::IsLineKind(record.Z)) {
                renderer.DrawSegment(x, y, x + record.Dx, y + record.Dy);
            } else if (wedm::IsArcKind(record.Z)) {
                renderer.DrawWorldArc(record.Radius, record.StartAngle, record.EndAngle,
                                      x - record.StartX, y - record.StartY);
            } else {
                continue;
            }
            x += record.Dx;
            y += record.Dy;
        }
    }
    renderer.Flush();
}

void ViewPrintJob::PrintPointCross(PrintCanvas& canvas, const CDot& dot) {
    const CLayerList& layers = view_.layers;
    // The window of the last screen paint decides, as for every point mark.
    const bool inWindow = dot.x >= layers.windowX1 && dot.x <= layers.windowX2 &&
                          dot.y >= layers.windowY2 && dot.y <= layers.windowY1;
    if (dot.hidden != 0 || !inWindow) {
        return;
    }
    const int px = view_.PixelX(dot.x);
    const int py = view_.PixelY(dot.y);
    // The arm is in device pixels, so each stroke runs 181 pixels whatever the scale.
    canvas.Segment(px - kCrossArm, py, px + kCrossArm, py);
    canvas.Segment(px, py - kCrossArm, px, py + kCrossArm);
}

void ViewPrintJob::PrintTextLines(PrintCanvas& canvas, int page) {
    if (lines_.empty()) {
        return;
    }
    const TextLineRun run =
        TextLinesOfPage(layout_, page, lines_.size(), firstPageLines_, drawingBottom_);
    const CanvasRect& r = layout_.pageRect;
    const bool info = Has(info_, print_flags::kDocumentInfo);
    int y = run.y;
    for (std::size_t i = run.first; i < run.first + run.count; ++i) {
        const CanvasRect box{r.left, y, r.right, y + layout_.textH};
        canvas.PrintText(box, lines_[i], false);
        // The first two lines are the title and customer only while the info flag is set, so only
        // then do they get a right half.
        if (info && i < 2) {
            const CanvasRect half{(r.left + r.right) / 2, y, r.right, y + layout_.textH};
            const DrawingInfo& about = view_.layers.info;
            canvas.PrintText(half, i == 0 ? u"制图 " + about.writer : u"材料 " + about.material,
                             false);
        }
        y += layout_.lineH;
    }
}

void ViewPrintJob::OnEndPrinting() {
    view_.originX = savedOriginX_;
    view_.originY = savedOriginY_;
    view_.scale = savedScale_;
    view_.clientRect = {savedClientRect_.left, savedClientRect_.top, savedClientRect_.right,
                        savedClientRect_.bottom};
    view_.clientHeight = savedClientHeight_;
    // OnBeginPrinting overwrote the far corner without saving it, so it is rebuilt from the
    // restored rectangle. For example, right 802, scale 2 and originX 0 give farX 400.
    view_.farX = (view_.clientRect.right - 2) / view_.scale + view_.originX;
    view_.farY = (view_.clientHeight - view_.clientRect.top - 2) / view_.scale + view_.originY;
    lines_.clear();
    view_.ui.Repaint();
}

}  // namespace jq
