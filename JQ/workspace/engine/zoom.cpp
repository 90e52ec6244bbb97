/*
 * Zooms and pans the view. Click, window, typed-ratio and drag-pan zooms run as registered step
 * commands: each input re-enters Run one step further, and ExpectInputAt rewinds the step to loop.
 * Previous view and reset run at once. PageUp, PageDown and the arrow keys act through key actions
 * installed on the view. Every path changes the view's origin or scale, keeps the far corner and
 * pick radius in line, and asks the user interface to repaint.
 */
#include "JQ/workspace/engine/zoom.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "JQ/settings/settings_profile.h"
#include "JQ/workspace/engine/command_line.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/previews.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

// These are exclusive bounds for a scale from a window zoom and for a typed ratio. The negated
// comparisons below also reject NaN.
constexpr double kMaxScale = 20000;
constexpr double kMinScale = 0.001;

// Turns the pixel tolerance into world units, so tg 10 at scale 2 gives 5. It is rerun after each
// rescale so picking keeps its size on screen. The cast to unsigned drops any fraction of tg.
void FollowScale(CJQWedmView& view) {
    view.pickRadius = static_cast<std::uint32_t>(view.settings.tg) / view.scale;
}

void ZoomAboutCentre(CJQWedmView& view, double factor) {
    const ClientRect& r = view.clientRect;
    view.ZoomAbout(factor, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The far corner is derived from the client's right and top edges, so it matches the restored
// origin and scale.
void Restore(CJQWedmView& view, const CViewPos& pos) {
    view.originX = pos.x;
    view.originY = pos.y;
    view.scale = pos.scale;
    view.farX = view.WorldX(view.clientRect.right);
    view.farY = view.WorldY(view.clientRect.top);
    FollowScale(view);
    view.ui.Repaint();
}

// One type serves both zoom in and zoom out, with the factor and cursor fixed at registration.
// Each click zooms about the clicked pixel until the command ends.
class ClickZoom : public InteractiveCommand {
  public:
    ClickZoom(std::int32_t id, double factor, std::int32_t cursor)
        : id_(id), factor_(factor), cursor_(cursor) {}

    void Run(CJQWedmView& view) override {
        view.BeginCommand(id_);
        switch (view.step) {
            case kStart:
                view.cursorKind = cursor_;
                view.ui.SetCursor(cursor_);
                view.inputMask = input_mask::kClick;
                break;
            case kClicked:
                view.ZoomAbout(factor_, view.mouseX, view.mouseY);
                // Rewinds the step so the next click lands on this step again.
                view.ExpectInputAt(kClicked);
                break;
            default:
                view.cursorKind = 0;
                view.ui.SetCursor(0);
                view.EndCommand();
                break;
        }
    }

  private:
    enum Step : std::int32_t { kStart = 0, kClicked = 1 };

    std::int32_t id_;
    double factor_;
    std::int32_t cursor_;
};

class WindowZoom : public InteractiveCommand {
  public:
    void Run(CJQWedmView& view) override {
        view.BeginCommand(zoom_command::kWindowZoom);
        switch (view.step) {
            case kStart:
                FirstCorner(view);
                break;
            // A click on the first corner hands over to StartWindowDrag, and the next click
            // reaches the second-corner step.
            case kFirstCorner:
                StartWindowDrag(view);
                break;
            case kSecondCorner:
                Zoom(view);
                DrawDragRect(view, 2, 0, 0);
                // After a zoom, the next click counts as a first corner again, so several windows
                // can be zoomed in one command.
                view.ExpectInputAt(kFirstCorner);
                FirstCorner(view);
                break;
            default:
                view.EndCommand();
                break;
        }
    }

  private:
    enum Step : std::int32_t { kStart = 0, kFirstCorner = 1, kSecondCorner = 2 };

    static void FirstCorner(CJQWedmView& view) {
        view.DrawPickMark(2, 0, 0);
        view.ShowStepPrompt(u"请选定第一角点 ");
        view.inputMask = input_mask::kClick;
    }

    static void Zoom(CJQWedmView& view) {
        const ClientRect& r = view.clientRect;
        // Gives the scale at which the dragged width fills the client width: 800 pixels at scale 2
        // with a 200-pixel drag gives 8. A zero-width drag divides by zero, and the infinite or
        // NaN result fails the range test, leaving the view unchanged.
        const double fx = (r.right - r.left) * view.scale / std::abs(view.anchorX - view.mouseX);
        if (!(fx > kMinScale && fx < kMaxScale)) {
            return;
        }
        const double fy = (r.bottom - r.top) * view.scale / std::abs(view.anchorY - view.mouseY);
        if (!(fy > kMinScale && fy < kMaxScale)) {
            return;
        }
        // Taking the smaller factor keeps the whole dragged box visible.
        const double next = std::min(fx, fy);
        // Takes the box's world centre under the old scale, then sets the origin that puts that
        // point at the client centre under the new scale. The pixel halves are integer divisions.
        const double cx = ((view.anchorX + view.mouseX) / 2) / view.scale + view.originX;
        const double cy =
            (view.clientHeight - (view.anchorY + view.mouseY) / 2) / view.scale + view.originY;
        view.scale = next;
        view.originX = cx - ((r.right + r.left) / 2) / next;
        view.originY = cy - (view.clientHeight - (r.top + r.bottom) / 2) / next;
        view.farX = view.WorldX(r.right);
        view.farY = view.WorldY(r.top);
        FollowScale(view);
        view.ui.Repaint();
    }
};

class RatioZoom : public InteractiveCommand {
  public:
    enum Step : std::int32_t {
        kAskRatio = 0,
        kRatioGiven = 1,
    };

    void Run(CJQWedmView& view) override {
        view.BeginCommand(zoom_command::kRatioZoom);
        switch (view.step) {
            case kAskRatio: {
                view.DrawPickMark(2, 0, 0);
                const std::u16string prompt = u"比例系数（1:1显示基准比例 " +
                                              wedm::FixedText16(view.settings.baseRatio, 4) +
                                              u"）<Zoom> = ";
                view.ShowStepPrompt(prompt);
                view.inputMask = input_mask::kTyped;
                AllowEquals(view, true);
                break;
            }
            case kRatioGiven: {
                // A typed equals sign makes ApplyRatioZoom store the result as the new base ratio.
                // The pane stops accepting equals before the zoom.
                const bool equals = EqualsTyped(view);
                AllowEquals(view, false);
                ApplyRatioZoom(view, view.inputX, equals, view.profile);
                view.EndCommand();
                break;
            }
            default:
                AllowEquals(view, false);
                view.EndCommand();
                break;
        }
    }

  private:
    // The view's own pane reads "=" and "//".
    static void AllowEquals(CJQWedmView& view, bool allowed) {
        // Without a pane in the settings, nothing changes and an equals sign is never seen.
        if (view.settings.talkPane != nullptr) {
            view.settings.talkPane->equalsAllowed = allowed ? 1 : 0;
        }
    }
    static bool EqualsTyped(CJQWedmView& view) {
        return view.settings.talkPane != nullptr && view.settings.talkPane->equalsTyped != 0;
    }
};

class MoveView : public InteractiveCommand {
  public:
    void Run(CJQWedmView& view) override {
        view.BeginCommand(zoom_command::kMoveView);
        switch (view.step) {
            case kStart:
                BasePoint(view);
                break;
            // Once the base point is clicked, the anchor keeps its pixel and the pan input mode
            // takes over the drag.
            case kBaseGiven:
                view.cursorKind = 4;
                view.ui.SetCursor(4);
                view.ShowStepPrompt(u"拖动鼠标移动图形 ");
                view.anchorX = view.mouseX;
                view.anchorY = view.mouseY;
                view.inputMask = input_mask::kPan;
                break;
            case kMoved:
                view.ExpectInputAt(kBaseGiven);
                BasePoint(view);
                break;
            default:
                view.cursorKind = 0;
                view.ui.SetCursor(0);
                view.EndCommand();
                break;
        }
    }

  private:
    enum Step : std::int32_t { kStart = 0, kBaseGiven = 1, kMoved = 2 };

    static void BasePoint(CJQWedmView& view) {
        view.cursorKind = 3;
        view.ui.SetCursor(3);
        view.ShowStepPrompt(u"请选定移动基点 ");
        view.inputMask = input_mask::kClick;
    }
};

}  // namespace

double StepZoomFactor(int key, bool tab, bool shift, bool ctrl) {
    // The index is built from modifier bits: tab 1, shift 2, ctrl 4. Shift with ctrl picks 1.8, so
    // PageUp gives 1.8 × 1.15 = 2.07 and PageDown gives 0.865 / 1.8 ≈ 0.48.
    static constexpr double kSteps[8] = {1, 2, 1.5, 3, 1.2, 2.4, 1.8, 3.6};
    const double k = kSteps[(tab ? 1 : 0) + (shift ? 2 : 0) + (ctrl ? 4 : 0)];
    if (key == virtual_key::kPageUp) {
        return k * 1.15;
    }
    if (key == virtual_key::kPageDown) {
        return 0.865 / k;
    }
    return 1.0;
}

void StepZoom(CJQWedmView& view, int key) {
    if (key != virtual_key::kPageUp && key != virtual_key::kPageDown) {
        return;
    }
    const CSysSettings& s = view.settings;
    ZoomAboutCentre(view, StepZoomFactor(key, s.tabHeld != 0, s.shiftHeld != 0, s.ctrlHeld != 0));
}

void PanByKey(CJQWedmView& view, int key) {
    const CSysSettings& s = view.settings;
    // The step is the pick radius in world units, about the same pixel distance at any scale.
    // Modifiers multiply it, so ctrl with shift gives 60 times.
    double b = view.pickRadius;
    if (s.ctrlHeld != 0) {
        b *= 5;
    }
    if (s.shiftHeld != 0) {
        b *= 12;
    }
    if (s.tabHeld != 0) {
        b *= 27;
    }
    switch (key) {
        case virtual_key::kLeft:
            // Raising the origin shifts the drawing left on screen. Each direction stops once the
            // origin passes about 1e10, and the far corner moves with the origin so the window
            // keeps its size.
            if (view.originX < 1e10) {
                view.originX += b;
                view.farX += b;
            }
            break;
        case virtual_key::kUp:
            if (view.originY > -1e10) {
                view.originY -= b;
                view.farY -= b;
            }
            break;
        case virtual_key::kRight:
            if (view.originX >= -1e10) {
                view.originX -= b;
                view.farX -= b;
            }
            break;
        case virtual_key::kDown:
            if (view.originY < 1e10) {
                view.originY += b;
                view.farY += b;
            }
            break;
        default:
            break;
    }
    view.ui.Repaint();
}

void OnPreviousView(CJQWedmView& view) {
    CViewPosList& history = view.viewHistory;
    const CViewPos* current = history.GetCurrent();
    if (current == nullptr) {
        return;
    }
    // If the view has left the history's current record, the first press returns to that record.
    // Only when the view is already on it does it step back one.
    if (std::fabs(view.originX - current->x) > 1e-9 ||
        std::fabs(view.originY - current->y) > 1e-9 ||
        std::fabs(view.scale - current->scale) > 1e-9) {
        Restore(view, *current);
        return;
    }
    auto position = history.GetCurrentPosition();
    if (position == history.begin()) {
        return;
    }
    --position;
    // An empty record would give a zero scale.
    if (!(position->get()->scale > 0)) {
        return;
    }
    history.SetCurrentPosition(position);
    Restore(view, *position->get());
}

void OnResetWindow(CJQWedmView& view) {
    view.ZoomToFit();
    // Setting the step to zero makes the re-sent window zoom start afresh, prompting for a first
    // corner in the fitted view.
    view.step = 0;
    view.SendCommand(zoom_command::kWindowZoom);
}

void ApplyRatioZoom(CJQWedmView& view, double ratio, bool setBase, CProfileHost* profile) {
    if (!(ratio > kMinScale && ratio < kMaxScale)) {
        return;
    }
    // The target scale is the ratio times the base, so ratio 0.5 with base 4 gives 2.
    double z = ratio * view.settings.baseRatio;
    if (setBase) {
        // The new base is floored at 1, so ratio 0.2 with base 4 stores 1, and the zoom then goes
        // to the stored base.
        view.settings.baseRatio = std::max(z, 1.0);
        if (profile != nullptr) {
            SaveBaseRatio(*profile, view.settings);
        }
        z = view.settings.baseRatio;
    }
    // The factor is target over current scale, applied about the client centre.
    ZoomAboutCentre(view, z / view.scale);
}

void RegisterZoomCommands(CommandRegistry& registry) {
    // Zoom in and zoom out differ only in factor (1.2 and 0.8) and cursor kind.
    registry.Register({zoom_command::kZoomIn, u"放大", u"", "zoom_in", CommandKind::kInteractive,
                       [] { return std::make_unique<ClickZoom>(zoom_command::kZoomIn, 1.2, 1); }});
    registry.Register({zoom_command::kZoomOut, u"缩小", u"", "zoom_out", CommandKind::kInteractive,
                       [] { return std::make_unique<ClickZoom>(zoom_command::kZoomOut, 0.8, 2); }});
    registry.Register({zoom_command::kWindowZoom, u"窗口缩放", u"", "zoom_window",
                       CommandKind::kInteractive, [] { return std::make_unique<WindowZoom>(); }});
    registry.Register({zoom_command::kRatioZoom, u"比例缩放", u"", "zoom_ratio",
                       CommandKind::kInteractive, [] { return std::make_unique<RatioZoom>(); }});
    registry.Register({zoom_command::kPreviousView, u"上一屏图形", u"", "zoom_previous",
                       CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { OnPreviousView(view); })});
    registry.Register({zoom_command::kResetWindow, u"重置窗口", u"", "zoom_reset",
                       CommandKind::kImmediate,
                       HandlerOf([](CJQWedmView& view) { OnResetWindow(view); })});
    registry.Register({zoom_command::kMoveView, u"移动", u"", "pan", CommandKind::kInteractive,
                       [] { return std::make_unique<MoveView>(); }});
}

void InstallZoomKeys(CJQWedmView& view) {
    for (int key : {virtual_key::kPageUp, virtual_key::kPageDown}) {
        view.SetKeyAction(key, [key](CJQWedmView& v) { StepZoom(v, key); });
    }
    for (int key :
         {virtual_key::kLeft, virtual_key::kUp, virtual_key::kRight, virtual_key::kDown}) {
        view.SetKeyAction(key, [key](CJQWedmView& v) { PanByKey(v, key); });
    }
}

}  // namespace jq
