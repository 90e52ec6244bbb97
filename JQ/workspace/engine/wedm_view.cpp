/*
 * Builds and tears down the drawing view and keeps its world window in step with the client area.
 * The window runs from originX,originY to farX,farY, and scale converts pixels to world units for
 * size changes, zoom and fit. NewDrawing hands the old layers to retiredLayers, and OnTimer frees
 * them in slices of kRetiredSlice elements until none are left. On other timer ids, OnTimer drives
 * the blink of the current pick. Construction installs this view as the workspace services, and
 * destruction restores the previous ones after clearing handlers and freeing what is still
 * retired.
 */
#include "JQ/workspace/engine/wedm_view.h"

#include <cmath>
#include <iterator>

#include "JQ/model/element_pool.h"
#include "JQ/workspace/engine/display_list.h"

namespace jq {

CJQWedmView::CJQWedmView(CSysSettings& settings_, WorkspaceUi& ui_, CommandLinePane& talkPane_,
                         CommandRegistry& registry_)
    : settings(settings_), ui(ui_), talkPane(talkPane_), registry(registry_) {
    // The services replaced here are kept so that the destructor can put them back.
    previousServices_ = InstallWorkspace(this);
}

namespace {

// Elements freed by one tick of the timer: a few milliseconds' work.
constexpr std::size_t kRetiredSlice = 50000;

// Frees up to `budget` elements of the retired layers, newest first in each
// list and the lists in turn (their memory waits overlap), then the layers
// emptied; nothing marks the drawing modified again.
void FreeRetired(std::vector<std::unique_ptr<CLayer>>& retired, std::size_t budget) {
    InterleavedRemoval removal;
    for (const auto& layer : retired) {
        removal.Add(layer->arcs);
        removal.Add(layer->circles);
        removal.Add(layer->lines);
        removal.Add(layer->dots);
        removal.Add(layer->refers);
    }
    removal.Remove(budget);
    // Only layers emptied in every list are dropped; partly freed layers wait for the next tick.
    std::erase_if(retired, [](const std::unique_ptr<CLayer>& layer) {
        return layer->arcs.IsEmpty() && layer->circles.IsEmpty() && layer->lines.IsEmpty() &&
               layer->dots.IsEmpty() && layer->refers.IsEmpty();
    });
}

}  // namespace

CJQWedmView::~CJQWedmView() {
    // Handlers may still hold pointers into the drawing; they go first.
    handlers_.clear();
    // The largest size_t serves as a budget with no limit, so everything left is freed now.
    FreeRetired(retiredLayers, static_cast<std::size_t>(-1));
    InstallWorkspace(previousServices_);
}

void CJQWedmView::OnShowWindow(bool shown) {
    // The flag is set once, on the first showing; until then OnSize only records the size.
    if (shown && backBufferReady == 0) {
        backBufferReady = 1;
    }
}

void CJQWedmView::OnSize(int cx, int cy) {
    clientRect = ClientRect{0, 0, cx, cy};
    clientHeight = cy;
    if (backBufferReady == 0) {
        return;
    }
    // The far edges follow from the client size: with cy 602 and scale 2, farY lies 300 units
    // above originY.
    farY = originY + (cy - 2) / scale;
    originX += 2 / scale;
    originY += 2 / scale;
    farX = originX + (cx - 2) / scale;
}

bool CJQWedmView::InClient(int px, int py) const {
    return px >= clientRect.left && px < clientRect.right && py >= clientRect.top &&
           py < clientRect.bottom;
}

void CJQWedmView::SetCurrentLayer(CLayer* layer) {
    // A null layer is ignored, so the current layer is never lost.
    if (layer != nullptr) {
        currentLayer = layer;
    }
}

void CJQWedmView::ForgetPickedElements() {
    pickedLine = nullptr;
    pickedCircle = nullptr;
    pickedArc = nullptr;
    pickedRefer = nullptr;
    blinkLine = nullptr;
    blinkCircle = nullptr;
    blinkArc = nullptr;
    blinkRefer = nullptr;
}

void CJQWedmView::NewDrawing() {
    // The drawing's elements go away: nothing may keep pointing at them.
    ForgetPickedElements();
    pickedMark = nullptr;
    codeList.ClearCode();
    workPath.RemoveAll();
    // The old layers are only moved aside here. The timer starts only when something waits to be
    // freed.
    std::vector<std::unique_ptr<CLayer>> retired = layers.RetireLayers();
    std::move(retired.begin(), retired.end(), std::back_inserter(retiredLayers));
    if (!retiredLayers.empty()) {
        ui.StartViewTimer(kRetiredLayersTimer, 0);
    }
    currentLayer = layers.AddLayer(u"0", 1, 0xFFFFFF, 0);
    overlays = ViewOverlays{};
    SetReferencePoint(0.0, 0.0);
    editStep = 0;
    undoPosition = 0;
    redoLimit = 0;
    afterUndo = 0;
    axesShown = settings.showAxes;
    layers.AxesShown = axesShown;
    ZoomToFit();
}

void CJQWedmView::ZoomToFit() {
    FitWindow(nullptr);
}

void CJQWedmView::ZoomToFit(const ExtentsBox& measured) {
    FitWindow(&measured);
}

void CJQWedmView::FitWindow(const ExtentsBox* measured) {
    BeginCommand(command_id::kZoomToFit);
    // 12 pixels of margin, 6 on each side.
    const int width = clientRect.right - clientRect.left - 12;
    const int height = clientRect.bottom - clientRect.top - 12;
    // A client area without room for the margins (minimised, not yet sized)
    // would give a zero or negative scale; the window stays as it is.
    if (width > 0 && height > 0) {
        if (measured != nullptr) {
            measured->Report(originX, originY, farX, farY);
        } else {
            // The extents are written straight into the window edges, which the lines below then
            // widen.
            layers.GetDrawingExtents(originX, originY, farX, farY);
        }
        const double w = farX - originX;
        const double h = farY - originY;
        const double sx = width / w;
        const double sy = height / h;
        double mx = 0.0;
        double my = 0.0;
        // The smaller scale is used so the whole drawing fits. For width 588, height 388 and a 100
        // by 50 drawing, sx is 5.88 and sy is 7.76. The scale becomes 5.88, and the spare height
        // is split evenly above and below.
        if (sy > sx) {
            scale = sx;
            mx = (clientRect.left + 6) / sx;
            my = (clientRect.top + clientRect.bottom) / (2 * sx) - h / 2;
        } else {
            scale = sy;
            my = (clientRect.top + 6) / sy;
            mx = (clientRect.left + clientRect.right) / (2 * sy) - w / 2;
        }
        originX -= mx;
        originY -= my;
        farX += mx;
        farY += my;
        // The pick tolerance is settings.tg pixels, turned into world units at the new scale.
        pickRadius = settings.tg / scale;
    }
    ui.Repaint();
    lastCommand = 0;
    EndCommand();
}

void CJQWedmView::ZoomAbout(double factor, int px, int py) {
    if (factor == 1.0) {
        return;
    }
    const double next = scale * factor;
    // Zooming in past a scale of 20000 or out past 0.001 is refused, but a step back toward that
    // range is allowed.
    if ((next > 20000 && next > scale) || (next < 0.001 && next < scale)) {
        return;
    }
    // The world point under the cursor stays put. At px 100, going from scale 2 to 2.3 moves
    // originX by 50 − 43.48 = 6.52. The y offset is measured from the client bottom because world
    // y grows upward.
    originX += px / scale - px / next;
    farX = clientRect.right / next + originX;
    originY += (clientHeight - py) / scale - (clientHeight - py) / next;
    farY = (clientHeight - clientRect.top) / next + originY;
    scale = next;
    ui.Repaint();
    pickRadius = settings.tg / scale;
}

void CJQWedmView::OnContextMenu(int x, int y) {
    ErasePickHighlight();
    if (command != 0) {
        // During a command, a right click sends it the cancelled step. Without a command, it opens
        // the quick menu when settings.rm is set.
        step = command_step::kCancelled;
        SendCommand(command);
        return;
    }
    if (settings.rm != 0) {
        ui.ShowQuickMenu(x, y);
    }
}

void CJQWedmView::OnRButtonUp(int x, int y) {
    OnContextMenu(x, y);
}

void CJQWedmView::OnRepeatLastCommand() {
    if (lastCommand != 0) {
        OnCommand(lastCommand);
    }
}

void CJQWedmView::OnNewLayer() {
    std::u16string name;
    layers.NextLayerName(name);
    std::int32_t penWidth = 1;
    std::int32_t colour = 0xFFFFFF;
    if (ui.RunNewLayerDialog(name, penWidth, colour)) {
        if (CLayer* layer = layers.AddLayer(name, penWidth, colour, 1)) {
            currentLayer = layer;
        }
    }
}

void CJQWedmView::OnLayerControl() {
    CLayer* current = currentLayer;
    if (ui.RunLayerControlDialog(layers, current)) {
        if (current != nullptr) {
            currentLayer = current;
        }
        ui.Repaint();
    }
}

std::u16string CJQWedmView::RepeatLastCommandText(bool& enabled) const {
    const CommandInfo* info = lastCommand != 0 ? registry.Find(lastCommand) : nullptr;
    enabled = info != nullptr;
    if (info == nullptr) {
        // Without a last command, the plain menu text is returned with enabled false.
        return u"重做上一命令\t";
    }
    return u"重做 “" + PlainMenuText(info->text) + u"”";
}

bool CJQWedmView::BlinkSlotSet(std::int32_t kind) const {
    switch (kind) {
        case pick_kind::kLine:
            return blinkLine != nullptr;
        case pick_kind::kCircle:
            return blinkCircle != nullptr;
        case pick_kind::kArc:
            return blinkArc != nullptr;
        case pick_kind::kRefer:
            return blinkRefer != nullptr;
        default:
            return false;
    }
}

void CJQWedmView::OnTimer(int id) {
    if (id == kRetiredLayersTimer) {
        FreeRetired(retiredLayers, kRetiredSlice);
        if (retiredLayers.empty()) {
            ui.StopViewTimer(kRetiredLayersTimer);
            pool::TidyThreadPools();
        }
        return;
    }
    // Alternates between 1 and 2 on each tick; any other value starts at 1.
    blinkPhase = blinkPhase == 1 ? 2 : 1;
    switch (pickKind) {
        case pick_kind::kPoint:
            // A picked point is redrawn each tick at the stored reference position.
            SetReferencePoint(overlays.referenceX, overlays.referenceY, -1);
            break;
        case pick_kind::kLine:
        case pick_kind::kCircle:
        case pick_kind::kArc:
        case pick_kind::kRefer:
            if (BlinkSlotSet(pickKind)) {
                ui.RepaintOverlays();
            }
            break;
        case pick_kind::kBreakPoint:
            // The break-point cross blinks only while the input point lies inside the client area.
            if (InClient(PixelX(inputX), PixelY(inputY))) {
                overlays.inputCrossShown = !overlays.inputCrossShown;
                ui.RepaintOverlays();
            }
            break;
        default:
            break;
    }
}

std::int32_t CJQWedmView::MessageBox(std::u16string_view text, std::int32_t type) {
    return ui.Notifier().Show(text, type);
}

void CJQWedmView::SetMessageLine(std::u16string_view text) {
    ui.SetStatusText(text);
}

void CJQWedmView::ShowProgress(long long done, long long total) {
    ui.ShowProgress(done, total);
}

void CJQWedmView::LayerListChanged(CLayer* layer, int change) {
    ui.LayerListChanged(layer, change);
}

std::int32_t CJQWedmView::ShowMessage(std::u16string_view text, std::int32_t type) {
    return MessageBox(text, type);
}

void CJQWedmView::ShowSaveResult(std::int32_t saved, std::u16string_view text) {
    // The message line is cleared first. A successful save resets typed input and shows the text
    // as a prompt; a failure becomes a deferred warning.
    talkPane.SetMessageLine(u"");
    if (saved != 0) {
        talkPane.ResetTypedInput();
        talkPane.ShowPrompt(2, text);
    } else {
        ui.ShowWarningLater(text);
    }
}

}  // namespace jq
