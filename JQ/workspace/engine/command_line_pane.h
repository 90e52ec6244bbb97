#pragma once
// The command-line pane as the view drives it: prompts, the message line,
// typed input with its checks and parsing, the readouts and the modifier
// label. The pane's own model implements it.

#include <cstdint>
#include <string_view>

namespace jq {

class CommandLinePane {
  public:
    virtual ~CommandLinePane() = default;

    // Mode 1: show and store the prompt; 0: first move the finished previous
    // prompt line to the message line; 2: show only. Clears typed input.
    virtual void ShowPrompt(int mode, std::u16string_view text) = 0;
    virtual void SetPrompt(std::u16string_view text) = 0;
    // The stored prompt followed by a live readout; nothing stored.
    virtual void ShowPromptWith(std::u16string_view text) = 0;
    virtual void SetMessageLine(std::u16string_view text) = 0;

    // Typed input and its three flags are forgotten.
    virtual void ResetTypedInput() = 0;
    virtual void TypeCharacter(char16_t character) = 0;
    virtual bool HasTypedInput() const = 0;
    // The typed text as it stands (commands that read their own words).
    virtual std::u16string_view TypedText() const { return {}; }
    // 1 when the typed text can be parsed; 0 not yet (a comma may have been
    // added for the y part).
    virtual int CheckInput(int pointExpected) = 0;
    virtual int ParsePoint(double& x, double& y) = 0;
    virtual int ParseValue(double& v) = 0;

    // A clicked or snapped point becomes the answer to the stored prompt
    // (moved to the message line by the next prompt).
    virtual void SetAnsweredPoint(double x, double y) = 0;
    virtual void ShowCursorPosition(double x, double y) = 0;
    // Stores the reference point of relative and polar input and shows it.
    virtual void ShowReferencePoint(double x, double y) = 0;

    // Prefixes of the next typed value (every prompt clears them): D halves
    // it; a leading "=" or "//" is read and noted.
    virtual void AllowValuePrefixes(bool /*diameter*/, bool /*equals*/) {}
    // The last value read was typed after "=" or "//".
    virtual bool EqualsTyped() const { return false; }
    // A query's result, which "?" inserts into typed input.
    virtual void SetLastResult(double /*value*/) {}

    // TAB, SHIFT and CTRL set the held-key state; 1 for those keys, else 0.
    virtual int TrackModifier(int key, int released) = 0;
    // The end-point and axes toggles of the pane (F3, F4).
    virtual void ToggleEndPoints() = 0;
    virtual void ToggleAxes() = 0;
};

}  // namespace jq
