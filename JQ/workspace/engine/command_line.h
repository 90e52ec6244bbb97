#pragma once
// The command-line pane without its widgets: the prompt line with the typed
// input, the message line, the cursor and reference readouts, the three
// display toggles and the held-key label. The widget shows the texts and
// states kept here and forwards clicks, characters and timers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "wedm/notifier.h"

namespace jq {

class CSysSettings;

// An owner-drawn label; a toggle shows one of two captions separated by a
// line feed.
class CStaticEx {
  public:
    enum class Frame { kNone, kFlat, kRaised, kRaisedReversed };
    enum class Align { kLeft, kCentre, kRight };

    // What to draw: `sizeGrip` draws the size grip glyph (Marlett "p") at the
    // bottom right in place of any caption.
    struct Look {
        std::u16string caption;
        Frame frame = Frame::kNone;
        Align align = Align::kLeft;
        int inset = 0;  // pixels between the frame and the caption
        bool sizeGrip = false;
    };

    CStaticEx() = default;
    CStaticEx(std::u16string_view initial, bool isToggle, bool isEnabled)
        : text(initial), toggle(isToggle), enabled(isEnabled) {}

    Look GetLook(bool mainWindowMaximised) const;

    std::u16string text;
    std::int32_t state = 1;
    bool toggle = false;  // window style bit 0x1000
    bool enabled = true;
};

// Left, top, width and height in pixels.
struct PaneRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// What the pane asks of the program around it.
class TalkPaneHost {
  public:
    virtual ~TalkPaneHost() = default;
    // Message boxes of the main window.
    virtual wedm::Notifier& Notifier() = 0;
    // The main frame's active view is drawn again (a toggle changed).
    virtual void RepaintActiveView() {}
    // The texts or states of the pane changed; the widget redraws.
    virtual void PaneChanged() {}
};

class CJQTalkPane {
  public:
    static constexpr int kControlId = 1230;
    static constexpr int kHeight = 50;
    // Started by a drawing save that failed.
    static constexpr int kSaveFailedTimer = 1912;

    // Virtual key codes that the held-key label follows.
    static constexpr int kKeyTab = 9;
    static constexpr int kKeyShift = 16;
    static constexpr int kKeyControl = 17;

    struct Layout {
        PaneRect promptLabel, modifierLabel, messageLine, referenceReadout, cursorReadout,
            axesToggle, endPointsToggle, copyToggle, sizeGrip;
    };
    // The controls' rectangles for a client width.
    static Layout LayoutFor(int cx);

    // The toggles start from the display flags of the settings record.
    CJQTalkPane(CSysSettings& settings, TalkPaneHost& host);

    // Mode 1: show and store the prompt; 0: first move the finished previous
    // prompt line to the message line; 2: show only. Clears typed input.
    void ShowPrompt(int mode, std::u16string_view text);
    void SetPrompt(std::u16string_view text) { ShowPrompt(1, text); }
    // The stored prompt followed by a live readout; nothing stored.
    void ShowPromptWith(std::u16string_view text);
    void SetMessageLine(std::u16string_view text);

    // Typed input and its three flags are forgotten.
    void ResetTypedInput();
    // A character forwarded by the view, `repeat` times: Backspace takes back
    // the last typed character, printable characters are added.
    void OnChar(char16_t character, int repeat = 1);
    void TypeCharacter(char16_t character) { OnChar(character, 1); }
    bool HasTypedInput() const { return !typedInput.empty(); }

    // 1 when the typed text can be parsed; 0 not yet: nothing typed, or a
    // point lacks its y part and a comma has been added for it.
    int CheckInput(int pointExpected);
    // 1 with the point (x, y) shown after the prompt; 0 when nothing is typed
    // or after the error's message, with the prompt back and the input empty.
    int ParsePoint(double& x, double& y);
    int ParseValue(double& v);
    // The message of evalError, then (for any error) the prompt again with
    // empty input.
    void ShowInputError();

    // A clicked or snapped point becomes the answer to the stored prompt
    // (moved to the message line by the next prompt).
    void SetAnsweredPoint(double x, double y);
    void ShowCursorPosition(double x, double y);
    // Stores the reference point of relative and polar input and shows it.
    void ShowReferencePoint(double x, double y);

    // TAB, SHIFT and CTRL set the held-key state and the label; 1 for those
    // keys, else 0.
    int TrackModifier(int key, int released);

    // Resizes the controls to the client width.
    void OnSize(int cx);
    // A click on a toggle flips it and its display flag; the view is drawn
    // again after any click.
    void OnLeftButtonDown(int x, int y);
    // The end-point and axes toggles as the keys F3 and F4 use them.
    void ToggleEndPoints();
    void ToggleAxes();
    // Every timer of the pane fires once; the caller kills it.
    void OnTimer(int id);

    CStaticEx promptLabel;
    CStaticEx messageLine;
    CStaticEx cursorReadout;
    CStaticEx referenceReadout;
    CStaticEx endPointsToggle;
    CStaticEx axesToggle;
    CStaticEx copyToggle;
    CStaticEx modifierLabel;
    CStaticEx sizeGrip;
    Layout layout{};

    std::u16string typedInput;
    std::u16string lineText;
    std::u16string storedPrompt;
    double referenceX = 0.0;
    double referenceY = 0.0;
    double lastResult = 0.0;  // of the last query; "?" in typed input
    std::int32_t diameterAllowed = 0;
    std::int32_t equalsAllowed = 0;
    std::int32_t equalsTyped = 0;

  private:
    void ShowLineText();
    void Toggle(CStaticEx& toggle, std::int32_t& flag);
    void Changed() { host_.PaneChanged(); }

    CSysSettings& settings_;
    TalkPaneHost& host_;
};

}  // namespace jq
