#pragma once
// The engine harness as the drawing-command tests use it: typed points and
// values, picks by clicking on elements, answers by letter, and the shown
// elements of the current layer. Snapping is off unless a test turns it on, so
// that a click on an element picks it.

#include <cmath>
#include <string>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq::testing {

class DrawingHarness : public EngineHarness {
  public:
    // The elements a test adds are older than every edit the test makes:
    // undo never reaches them.
    DrawingHarness() {
        view.snapMask = 0;
        view.CommitEditStep();
        view.CommitEditStep();
    }
    // The prompt line begins with the prompt (a candidate's readout may follow).
    bool Asks(std::u16string_view prompt) const { return Prompt().starts_with(prompt); }

    void Point(double x, double y) { Text(Number(x) + u"," + Number(y)); }
    void Value(double v) { Text(Number(v)); }
    void Text(std::u16string_view text) {
        Type(text);
        Enter();
    }
    // A typed letter or digit (the engine harness's Key presses a virtual key).
    void Letter(char16_t letter) {
        Settle();
        view.OnChar(letter);
    }
    void Pick(double x, double y) { Click(x, y); }

    // Elements added here are painted before the next input.
    CLine* AddLine(double x1, double y1, double x2, double y2) {
        ui.sceneDirty = true;
        return NewLine(0, x2, y2, Layer().lines, x1, y1);
    }
    CCircle* AddCircle(double cx, double cy, double r) {
        ui.sceneDirty = true;
        return NewCircle(0, r, Layer().circles, cx, cy);
    }
    // Counter-clockwise from a1 to a2 degrees.
    CArc* AddArc(double cx, double cy, double r, double a1, double a2) {
        ui.sceneDirty = true;
        return NewArcByAngles(0, r, a1 * kPi / 180, a2 * kPi / 180, Layer().arcs, cx, cy);
    }
    CRefer* AddRefer(double x, double y, double degrees) {
        ui.sceneDirty = true;
        return NewRefer(Layer().refers, x, y, degrees * kPi / 180, 0);
    }

    CLayer& Layer() { return *view.currentLayer; }
    template <class List>
    static auto Shown(const List& list) {
        std::vector<decltype(list.begin()->get())> out;
        for (const auto& e : list) {
            if (e->hidden == 0) {
                out.push_back(e.get());
            }
        }
        return out;
    }
    std::vector<CLine*> Lines() { return Shown(Layer().lines); }
    std::vector<CCircle*> Circles() { return Shown(Layer().circles); }
    std::vector<CArc*> Arcs() { return Shown(Layer().arcs); }
    // Construction lines other than the axes.
    std::vector<CRefer*> Refers() {
        std::vector<CRefer*> out;
        for (CRefer* r : Shown(Layer().refers)) {
            if (r->axis == 0) {
                out.push_back(r);
            }
        }
        return out;
    }

    static std::u16string Number(double v) {
        std::string text = std::to_string(v);
        return std::u16string(text.begin(), text.end());
    }
};

inline bool Near(double a, double b, double tolerance = 1e-9) {
    return std::fabs(a - b) <= tolerance;
}

}  // namespace jq::testing
