#pragma once
// A plain command-line pane for tests: keeps the prompt line, the message line
// and the typed text, and reads typed numbers without the expression
// evaluator.

#include <string>
#include <vector>

#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/engine/command_line_pane.h"

namespace jq::testing {

class RecordingCommandLine : public CommandLinePane {
  public:
    explicit RecordingCommandLine(CSysSettings& settings) : settings_(settings) {}

    void ShowPrompt(int mode, std::u16string_view text) override;
    void SetPrompt(std::u16string_view text) override { ShowPrompt(1, text); }
    void ShowPromptWith(std::u16string_view text) override;
    void SetMessageLine(std::u16string_view text) override { messageLine = text; }
    void ResetTypedInput() override { typedInput.clear(); }
    void TypeCharacter(char16_t character) override;
    bool HasTypedInput() const override { return !typedInput.empty(); }
    int CheckInput(int pointExpected) override;
    int ParsePoint(double& x, double& y) override;
    int ParseValue(double& v) override;
    void SetAnsweredPoint(double x, double y) override;
    void ShowCursorPosition(double x, double y) override;
    void ShowReferencePoint(double x, double y) override;
    int TrackModifier(int key, int released) override;
    void ToggleEndPoints() override { settings_.showEndPoints = !settings_.showEndPoints; }
    void ToggleAxes() override { settings_.showAxes = !settings_.showAxes; }

    std::u16string promptLabel;  // what the prompt line shows
    std::u16string lineText;
    std::u16string storedPrompt;
    std::u16string messageLine;
    std::u16string typedInput;
    std::u16string cursorReadout;
    double referenceX = 0.0;
    double referenceY = 0.0;
    // Every prompt stored, in order.
    std::vector<std::u16string> prompts;

  private:
    CSysSettings& settings_;
};

}  // namespace jq::testing
