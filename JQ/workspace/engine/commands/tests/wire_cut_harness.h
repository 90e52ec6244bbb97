#pragma once
// The engine harness with the wire-cut commands registered and the dialogs,
// program starts and timers they ask of the user interface scripted.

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

class WireCutUi : public RecordingUi {
  public:
    bool RunCodeOptionsDialog(CLayerList& /*layers*/, CBCodeList& code) override {
        ++optionRuns;
        if (!optionsOk) {
            return false;
        }
        code.CodeType = codeType;
        code.Offset = offset;
        code.CornerRadius = cornerRadius;
        code.ContinueBuild = continueBuild;
        return true;
    }
    std::int32_t RunFileDialog(std::int32_t mode, std::u16string_view filter,
                               std::u16string& path) override {
        dialogs.push_back({mode, std::u16string(filter), path});
        if (chosenPath.empty()) {
            return 0;
        }
        path = chosenPath;
        return 1;
    }
    void StartProgram(std::u16string_view program, std::u16string_view parameter) override {
        started.emplace_back(program, parameter);
    }
    void SetTalkStatusLine(std::u16string_view text) override { talkStatus = text; }
    void StartViewTimer(int id, int milliseconds) override {
        timers.emplace_back(id, milliseconds);
    }
    void StopViewTimer(int id) override { timers.emplace_back(id, 0); }

    struct Dialog {
        std::int32_t mode;
        std::u16string filter;
        std::u16string proposed;
    };

    bool optionsOk = true;
    std::uint8_t codeType = 3;
    double offset = 0.0;
    double cornerRadius = 0.0;
    std::int32_t continueBuild = 0;
    int optionRuns = 0;
    std::u16string chosenPath;
    std::vector<Dialog> dialogs;
    std::vector<std::pair<std::u16string, std::u16string>> started;
    std::u16string talkStatus;
    std::vector<std::pair<int, int>> timers;
};

inline CommandRegistry& WireCutRegistry() {
    static CommandRegistry registry = [] {
        CommandRegistry made;
        RegisterFrameworkCommands(made);
        RegisterWireCutCommands(made);
        return made;
    }();
    return registry;
}

class WireCutHarness {
  public:
    WireCutHarness() : view(Prepared(settings), ui, paneInput, WireCutRegistry()) {
        view.OnShowWindow(true);
        view.OnSize(800, 600);
        view.NewDrawing();
        view.originX = -400.0;
        view.originY = -300.0;
        view.scale = 1.0;
        view.farX = 400.0;
        view.farY = 300.0;
        view.pickRadius = settings.tg;
        ui.Clear();
    }

    void Start(std::int32_t id) { view.OnCommand(id); }
    void Point(double x, double y) {
        Type(Number(x) + u"," + Number(y));
        view.OnKeyDown(virtual_key::kReturn);
    }
    void Value(double v) {
        Type(Number(v));
        view.OnKeyDown(virtual_key::kReturn);
    }
    void Click(double x, double y) {
        const int px = static_cast<int>(std::lround((x - view.originX) * view.scale));
        const int py =
            static_cast<int>(std::lround(view.clientHeight - (y - view.originY) * view.scale));
        view.OnLButtonDown(mouse_flag::kLeftButton, px, py);
        view.OnLButtonUp(0, px, py);
    }
    void Key(char16_t letter) { view.OnChar(letter); }
    void Esc() { view.OnKeyDown(virtual_key::kEscape); }
    void RightClick() { view.OnRButtonUp(view.mouseX, view.mouseY); }
    void Type(std::u16string_view text) {
        for (char16_t c : text) {
            view.OnChar(c);
        }
    }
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

    const std::u16string& Prompt() const { return pane.promptLabel.text; }
    const std::u16string& Message() const { return pane.messageLine.text; }

    void AddLine(double x1, double y1, double x2, double y2) {
        NewLine(0, x2, y2, view.currentLayer->lines, x1, y1);
    }
    void AddRect(double x1, double y1, double x2, double y2) {
        AddLine(x1, y1, x2, y1);
        AddLine(x2, y1, x2, y2);
        AddLine(x2, y2, x1, y2);
        AddLine(x1, y2, x1, y1);
    }
    void AddCircle(double cx, double cy, double r) {
        NewCircle(0, r, view.currentLayer->circles, cx, cy);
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
                    line += " " + std::to_string(directed ? c.Signed4B : c.R4B);
                }
            }
            out.push_back(line);
        }
        return out;
    }

    CSysSettings settings;
    WireCutUi ui;
    CJQTalkPane pane{settings, ui};
    TalkPaneAdapter paneInput{pane};
    CJQWedmView view;

  private:
    static CSysSettings& Prepared(CSysSettings& s) {
        s.tg = 10;
        return s;
    }
    static std::u16string Number(double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
    }
};

}  // namespace jq::testing
