#pragma once
// The engine harness as the wire-cut tests use it: typed points and values,
// answers by letter, rectangles and circles, and the code as text.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq::testing {

// The recording interface scripts the dialogs, program starts and timers.
using WireCutUi = RecordingUi;

// The program's registry and wiring, with the helpers the wire-cut tests share.
class WireCutHarness : public EngineHarness {
  public:
    void Point(double x, double y) {
        Type(Number(x) + u"," + Number(y));
        view.OnKeyDown(virtual_key::kReturn);
    }
    void Value(double v) {
        Type(Number(v));
        view.OnKeyDown(virtual_key::kReturn);
    }
    // A typed letter (the engine harness's Key presses a virtual key).
    void Key(char16_t letter) { view.OnChar(letter); }
    // Answers N until the shown candidate satisfies `wanted`, then Y.
    template <typename Wanted>
    bool Choose(Wanted wanted) {
        for (int i = 0; i < 8; ++i) {
            const CArrow* shown = view.overlays.cycledArrow;
            if (shown != nullptr && wanted(*shown)) {
                Key(u'Y');
                return true;
            }
            Key(u'N');
        }
        return false;
    }

    // Elements added here are painted before the next input.
    void AddLine(double x1, double y1, double x2, double y2) {
        NewLine(0, x2, y2, view.currentLayer->lines, x1, y1);
        ui.sceneDirty = true;
    }
    void AddRect(double x1, double y1, double x2, double y2) {
        AddLine(x1, y1, x2, y1);
        AddLine(x2, y1, x2, y2);
        AddLine(x2, y2, x1, y2);
        AddLine(x1, y2, x1, y1);
    }
    void AddCircle(double cx, double cy, double r) {
        NewCircle(0, r, view.currentLayer->circles, cx, cy);
        ui.sceneDirty = true;
    }

    // "G Z Bx By BJ R" per record, pauses as "D z"; R the directed 4B value,
    // or the plain one.
    std::vector<std::string> Records(bool directed = true) const {
        std::vector<std::string> out;
        for (const CBCode& c : view.codeList.records) {
            std::string line;
            if (c.G == u'D') {
                line = "D " + std::to_string(c.Z);
            } else {
                line = std::string(1, static_cast<char>(c.G)) + " " + wedm::SegmentLetter(c.Z) +
                       (wedm::IsArcKind(c.Z) ? "R" : "") + std::to_string(wedm::SegmentDigit(c.Z)) +
                       " " + std::to_string(c.Bx) + " " + std::to_string(c.By) + " " +
                       std::to_string(c.BJ);
                if (view.codeList.CodeType != 3) {
                    line.append(" ").append(std::to_string(directed ? c.Signed4B : c.R4B));
                }
            }
            out.push_back(line);
        }
        return out;
    }

  private:
    static std::u16string Number(double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
    }
};

}  // namespace jq::testing
