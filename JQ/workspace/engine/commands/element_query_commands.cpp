// Queries of picked elements: position and size, length, and the stock size
// of the generated code. The picked element blinks until the next pick.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "JQ/model/element.h"
#include "JQ/model/geometry.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "wedm/notifier.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

namespace mask = construction_mask;

// A point (snapped), line, construction line, circle or arc.
constexpr std::uint32_t kPropertiesMask = 0x3DA;

double Degrees(double radians) {
    return radians * 180.0 / kPi;
}

// printf-style text with numbers, locale-independent.
std::u16string Format(std::u16string_view kind, const char* format,
                      std::initializer_list<double> values) {
    // Copies the literal text up to each '%', then takes the spec from there through the next "lf"
    // and formats the next value with it; once the values run out, 0 is printed. The ASCII result
    // is widened char by char and put after the kind and a space, e.g. kind 圆 with "R=%1.3lf" and
    // {2} gives "圆 R=2.000".
    std::string out;
    const char* p = format;
    auto v = values.begin();
    while (*p != 0) {
        const char* next = std::strstr(p, "%");
        if (next == nullptr) {
            out += p;
            break;
        }
        out.append(p, next);
        const char* end = std::strstr(next, "lf");
        const std::string spec(next, end + 2);
        out += wedm::NumberText(spec.c_str(), v == values.end() ? 0.0 : *v++);
        p = end + 2;
    }
    return std::u16string(kind) + u" " + std::u16string(out.begin(), out.end());
}

// All four slots are nulled so that at most the one Report sets next blinks.
void ClearBlinkSlots(CJQWedmView& view) {
    view.blinkLine = nullptr;
    view.blinkCircle = nullptr;
    view.blinkArc = nullptr;
    view.blinkRefer = nullptr;
}

// Stops the blink timer before clearing the slots, then repaints so no element is left drawn
// highlighted.
void StopQuery(CJQWedmView& view) {
    view.ui.StopViewTimer(kBlinkTimer);
    ClearBlinkSlots(view);
    view.ui.Repaint();
}

// Asks for an element and reports on each one picked until Esc; the one
// reported blinks meanwhile.
class ElementQueryCommand : public StepCommand {
  public:
    // The prompt is kept as a view, so it must outlive the command; both subclasses pass string
    // literals.
    ElementQueryCommand(std::int32_t id, std::u16string_view prompt, std::uint32_t inputMask)
        : StepCommand(id), prompt_(prompt), inputMask_(inputMask) {}

  protected:
    enum Step : std::int32_t {
        kAskElement = 0,
        kElementGiven = 1,  // and each next one
    };

    // Clearing the slots on every step stops the last reported element blinking before the next is
    // reported. The timer starts once, at the ask step. Any step other than the two stops it and
    // ends the query.
    bool Step(CJQWedmView& view, int step) override {
        ClearBlinkSlots(view);
        switch (step) {
            case kAskElement:
                view.ui.StartViewTimer(kBlinkTimer, 100);
                Ask(view, prompt_, inputMask_);
                return true;
            case kElementGiven:
                // The repaint comes before Report, drawing the view without the previous
                // highlight.
                view.ui.Repaint();
                Report(view);
                // Input is re-armed at the same step, so each new pick is reported in turn.
                view.ExpectInputAt(kElementGiven);
                return true;
            default:
                StopQuery(view);
                return false;
        }
    }
    // Shows what the picked element is and sets its blink slot.
    virtual void Report(CJQWedmView& view) = 0;

  private:
    std::u16string_view prompt_;
    std::uint32_t inputMask_;
};

class PropertiesQueryCommand : public ElementQueryCommand {
  public:
    explicit PropertiesQueryCommand(std::int32_t id)
        : ElementQueryCommand(id, u"查询 <点线圆弧> = ", kPropertiesMask) {}

  private:
    void Report(CJQWedmView& view) override { view.talkPane.ShowPromptWith(Text(view)); }

    // Each element case also sets its blink slot. A line's length comes from hypot, a circle's is
    // 2πr, and an arc's is (a2−a1)·r with angles in radians, e.g. r=5, a1=0, a2=π/2 gives 7.854.
    // Angles are shown in degrees. Any other pick, a point, shows the input coordinates and blinks
    // nothing.
    static std::u16string Text(CJQWedmView& view) {
        switch (view.pickKind) {
            case pick_kind::kLine: {
                const CLine& l = *view.pickedLine;
                view.blinkLine = view.pickedLine;
                return Format(u"直线",
                              "X1=%1.3lf,Y1=%1.3lf,X2=%1.3lf,Y2=%1.3lf,Angle=%1.4lf,Length=%1.3lf",
                              {l.x1, l.y1, l.x2, l.y2, Degrees(l.angle),
                               std::hypot(l.x2 - l.x1, l.y2 - l.y1)});
            }
            case pick_kind::kCircle: {
                const CCircle& c = *view.pickedCircle;
                view.blinkCircle = view.pickedCircle;
                return Format(u"圆", "Xo=%1.3lf,Yo=%1.3lf,R=%1.3lf,Length=%1.3lf",
                              {c.cx, c.cy, c.r, kTwoPi * c.r});
            }
            case pick_kind::kArc: {
                const CArc& a = *view.pickedArc;
                view.blinkArc = view.pickedArc;
                return Format(u"圆弧",
                              "Xo=%1.3lf,Yo=%1.3lf,R=%1.3lf,X1=%1.3lf,Y1=%1.3lf,X2=%1.3lf,"
                              "Y2=%1.3lf,A1=%1.4lf,A2=%1.4lf,Length=%1.3lf",
                              {a.cx, a.cy, a.r, a.x1, a.y1, a.x2, a.y2, Degrees(a.a1),
                               Degrees(a.a2), (a.a2 - a.a1) * a.r});
            }
            case pick_kind::kRefer: {
                const CRefer& r = *view.pickedRefer;
                view.blinkRefer = view.pickedRefer;
                return Format(u"辅助线", "Xo=%1.3lf,Yo=%1.3lf,Angle=%1.4lf",
                              {r.x, r.y, Degrees(r.angle)});
            }
            default:
                return Format(u"点", "Xo=%1.3lf,Yo=%1.3lf", {view.inputX, view.inputY});
        }
    }
};

class LengthQueryCommand : public ElementQueryCommand {
  public:
    explicit LengthQueryCommand(std::int32_t id)
        : ElementQueryCommand(id, u"查询 <直线长度、圆弧弧长> = ",
                              mask::kSegment | mask::kCircleOrArc) {}

  private:
    // Only lines, circles and arcs are reported; other kinds return before anything is shown. The
    // length is also stored as the pane's last result and shown to four decimals.
    void Report(CJQWedmView& view) override {
        double length = 0.0;
        std::u16string_view text;
        switch (view.pickKind) {
            case pick_kind::kLine: {
                const CLine& l = *view.pickedLine;
                view.blinkLine = view.pickedLine;
                length = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
                text = u"直线长度 Length=";
                break;
            }
            case pick_kind::kCircle:
                view.blinkCircle = view.pickedCircle;
                length = kTwoPi * view.pickedCircle->r;
                text = u"圆周长 Length=";
                break;
            case pick_kind::kArc: {
                const CArc& a = *view.pickedArc;
                view.blinkArc = view.pickedArc;
                length = (a.a2 - a.a1) * a.r;
                text = u"圆弧弧长 Length=";
                break;
            }
            default:
                return;
        }
        view.talkPane.SetLastResult(length);
        view.talkPane.ShowPromptWith(std::u16string(text) + FormatNumber("%1.4lf", length));
    }
};

void QueryStockSize(CJQWedmView& view) {
    CBCodeList& code = view.codeList;
    // With no generated code there is nothing to measure, so only a notice is shown.
    if (code.records.empty()) {
        view.MessageBox(u"代码未生成！  ", wedm::kMbIconInformation);
        return;
    }
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    code.GetCodeExtents(1, minX, minY, maxX, maxY);
    // Width and height are clamped at 0, so inverted extents never show as negative. X extents
    // from -5 to 15 give a width of 20.00.
    const double width = std::max(maxX - minX, 0.0);
    const double height = std::max(maxY - minY, 0.0);
    view.MessageBox(u"当前代码图形下料尺寸(长*宽)为" + FormatNumber("%1.2lf", width) + u"*" +
                        FormatNumber("%1.2lf", height) + u"。  ",
                    wedm::kMbIconInformation);
}

}  // namespace

// The two query loops are step commands; the stock size runs at once as a handler.
void RegisterElementQueryCommands(CommandRegistry& registry) {
    namespace id = command_id;
    registry.Register(StepCommandInfo<PropertiesQueryCommand>(id::kQueryProperties, u"查询属性"));
    registry.Register(StepCommandInfo<LengthQueryCommand>(id::kQueryLength, u"查线弧长度"));
    registry.Register({id::kQueryStockSize, u"查下料尺寸", u"", "", CommandKind::kImmediate,
                       HandlerOf(QueryStockSize)});
}

}  // namespace jq
