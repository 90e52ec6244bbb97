/*
 * Adapts a CJQTalkPane, held by reference, to the CommandLinePane interface that the engine
 * drives. Most calls are passed straight through to the pane; a few read or write the pane's
 * fields directly, converting between bool and the pane's integer flags. The pane must outlive the
 * adapter.
 */
#pragma once
// The command-line pane's model as the view drives it.

#include "JQ/workspace/engine/command_line.h"
#include "JQ/workspace/engine/command_line_pane.h"

namespace jq {

class TalkPaneAdapter : public CommandLinePane {
  public:
    explicit TalkPaneAdapter(CJQTalkPane& pane) : pane_(pane) {}

    void ShowPrompt(int mode, std::u16string_view text) override { pane_.ShowPrompt(mode, text); }
    void SetPrompt(std::u16string_view text) override { pane_.SetPrompt(text); }
    void ShowPromptWith(std::u16string_view text) override { pane_.ShowPromptWith(text); }
    void SetMessageLine(std::u16string_view text) override { pane_.SetMessageLine(text); }
    void ResetTypedInput() override { pane_.ResetTypedInput(); }
    void TypeCharacter(char16_t character) override { pane_.TypeCharacter(character); }
    bool HasTypedInput() const override { return pane_.HasTypedInput(); }
    // The view refers to the pane's typedInput storage and stays valid only while that string is
    // unchanged.
    std::u16string_view TypedText() const override { return pane_.typedInput; }
    int CheckInput(int pointExpected) override { return pane_.CheckInput(pointExpected); }
    int ParsePoint(double& x, double& y) override { return pane_.ParsePoint(x, y); }
    int ParseValue(double& v) override { return pane_.ParseValue(v); }
    void SetAnsweredPoint(double x, double y) override { pane_.SetAnsweredPoint(x, y); }
    void ShowCursorPosition(double x, double y) override { pane_.ShowCursorPosition(x, y); }
    void ShowReferencePoint(double x, double y) override { pane_.ShowReferencePoint(x, y); }
    // The pane stores both permissions as integers, 1 for allowed and 0 for not.
    void AllowValuePrefixes(bool diameter, bool equals) override {
        pane_.diameterAllowed = diameter ? 1 : 0;
        pane_.equalsAllowed = equals ? 1 : 0;
    }
    // Any nonzero value of the pane's flag counts as typed.
    bool EqualsTyped() const override { return pane_.equalsTyped != 0; }
    void SetLastResult(double value) override { pane_.lastResult = value; }
    int TrackModifier(int key, int released) override { return pane_.TrackModifier(key, released); }
    void ToggleEndPoints() override { pane_.ToggleEndPoints(); }
    void ToggleAxes() override { pane_.ToggleAxes(); }

  private:
    CJQTalkPane& pane_;
};

}  // namespace jq
