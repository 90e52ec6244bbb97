/*
 * Keeps the texts and states of the command-line pane's labels and turns them into what each label
 * draws. Typing builds `typedInput` and `lineText` side by side, with `typedInput` always the tail
 * of `lineText`. `CheckInput`, then `ParsePoint` or `ParseValue`, read the input; on an error the
 * box is shown and the prompt is restored. `ShowPrompt` in mode 0 moves the finished `lineText` to
 * the message line. Every change ends in `Changed`, so the host widget redraws, and a toggle click
 * also repaints the active view.
 */
#include "JQ/workspace/engine/command_line.h"

#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/engine/evaluator.h"
#include "JQ/workspace/engine/typed_input.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

// A state no toggle reaches by flipping, which is only 0 or 1; `GetLook` then draws the whole text
// raised, without splitting it at the line feed.
constexpr std::int32_t kReadoutState = 100;
constexpr int kFlatInset = 6;

std::u16string_view ErrorMessage(std::int32_t code) {
    switch (code) {
        case eval_error::kInvalidArgument:
            return u"错误，三角函数参数无效！";
        case eval_error::kDivisionByZero:
            return u"错误，除数为零！";
        case eval_error::kBrackets:
            return u"代数式括号配对检查错误！";
        case eval_error::kMissingPart:
            return u"错误，参数不足！";
        case eval_error::kIllegalCharacter:
            return u"错误，非法字符！";
        default:
            return {};
    }
}

// Indexed by the sum of the held-key values (TAB 1, SHIFT 2, CTRL 4).
constexpr std::u16string_view kModifierTexts[8] = {
    u"",     u"TAB",        u"SHIFT",        u"SHIFT + TAB",
    u"CTRL", u"CTRL + TAB", u"SHIFT + CTRL", u"SHIFT + CTRL + TAB",
};

// Joins the two numbers, each written by `FixedText16` at the given decimals, with a comma between
// them and no space.
std::u16string PointText(double x, double y, int decimals) {
    return wedm::FixedText16(x, decimals) + u',' + wedm::FixedText16(y, decimals);
}

// Rejects C0 controls, DEL and the C1 range 0x80 to 0x9F, so Backspace (8) and Return never reach
// the typed text.
bool Printable(char16_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
}

}  // namespace

// A disabled label draws no caption, only the grip while the main window is not maximised. A plain
// label with a nonzero state is flat with a 6-pixel inset; with state 0 it is right-aligned.
CStaticEx::Look CStaticEx::GetLook(bool mainWindowMaximised) const {
    Look look;
    if (!enabled) {
        look.sizeGrip = !mainWindowMaximised;
        return look;
    }
    if (!toggle) {
        look.caption = text;
        if (state != 0) {
            look.frame = Frame::kFlat;
            look.inset = kFlatInset;
        } else {
            look.align = Align::kRight;
        }
        return look;
    }
    if (state == kReadoutState) {
        look.caption = text;
        look.frame = Frame::kRaised;
        return look;
    }
    // For "A\nB", state 0 shows "B" with the reversed frame and state 1 shows "A". Without a line
    // feed, `substr(0, npos)` shows the whole text in both states.
    const std::size_t feed = text.find(u'\n');
    const std::u16string_view captions(text);
    look.caption = state == 0 && feed != std::u16string::npos ? captions.substr(feed + 1)
                                                              : captions.substr(0, feed);
    look.frame = state == 0 ? Frame::kRaisedReversed : Frame::kRaised;
    look.align = Align::kCentre;
    return look;
}

// Anchored to the right edge. For cx 800 the message line is 323 wide, and the readouts start at
// 325 and 465.
CJQTalkPane::Layout CJQTalkPane::LayoutFor(int cx) {
    Layout l;
    l.promptLabel = {0, 2, cx + 1, 24};
    l.modifierLabel = {cx - 188, 4, 180, 20};
    l.messageLine = {0, 28, cx - 477, 24};
    l.referenceReadout = {cx - 475, 28, 139, 24};
    l.cursorReadout = {cx - 335, 28, 139, 24};
    l.axesToggle = {cx - 195, 28, 69, 24};
    l.endPointsToggle = {cx - 125, 28, 69, 24};
    l.copyToggle = {cx - 55, 28, 45, 24};
    l.sizeGrip = {cx - 15, 28, 15, 24};
    return l;
}

CJQTalkPane::CJQTalkPane(CSysSettings& settings, TalkPaneHost& host)
    : promptLabel(u"请输入 ->", false, true),
      messageLine(u"", false, true),
      cursorReadout(u" 0.000,0.000", true, true),
      referenceReadout(u" 0.000,0.000", true, true),
      endPointsToggle(u"显示端点\n隐藏端点", true, true),
      axesToggle(u"显示坐标\n隐藏坐标", true, true),
      copyToggle(u"拷贝\n修改", true, true),
      modifierLabel(u"", false, true),
      sizeGrip(u"", false, false),
      settings_(settings),
      host_(host) {
    // The two readouts get the readout state; the three toggles start from the settings flags.
    cursorReadout.state = kReadoutState;
    referenceReadout.state = kReadoutState;
    modifierLabel.state = 0;
    endPointsToggle.state = settings.showEndPoints;
    axesToggle.state = settings.showAxes;
    copyToggle.state = settings.copyMode;
}

void CJQTalkPane::ShowLineText() {
    promptLabel.text = lineText;
    Changed();
}

void CJQTalkPane::ResetTypedInput() {
    typedInput.clear();
    diameterAllowed = 0;
    equalsAllowed = 0;
    equalsTyped = 0;
}

void CJQTalkPane::ShowPrompt(int mode, std::u16string_view text) {
    ResetTypedInput();
    // Mode 2 leaves `lineText` and `storedPrompt` alone, so the next `ShowLineText` brings the
    // stored line back.
    if (mode == 2) {
        promptLabel.text = text;
        Changed();
        return;
    }
    if (mode == 0) {
        messageLine.text = lineText;
    }
    lineText = text;
    storedPrompt = text;
    ShowLineText();
}

// `lineText` stays as it was, but a later `OnChar` copies this shown text and types on after the
// readout.
void CJQTalkPane::ShowPromptWith(std::u16string_view text) {
    promptLabel.text = storedPrompt;
    promptLabel.text += text;
    Changed();
}

void CJQTalkPane::SetMessageLine(std::u16string_view text) {
    messageLine.text = text;
    Changed();
}

void CJQTalkPane::OnChar(char16_t character, int repeat) {
    // Typing continues whatever the prompt line shows now, a live readout
    // included.
    lineText = promptLabel.text;
    for (int i = 0; i < repeat; ++i) {
        // Backspace only removes characters while typed input remains, so it never eats into the
        // prompt text.
        if (character == 8) {
            if (!typedInput.empty()) {
                typedInput.pop_back();
                lineText.pop_back();
            }
        } else if (Printable(character)) {
            typedInput.push_back(character);
            lineText.push_back(character);
        }
    }
    ShowLineText();
}

int CJQTalkPane::CheckInput(int pointExpected) {
    if (typedInput.empty()) {
        return 0;
    }
    if (typedInput.find(u'?') != std::u16string::npos) {
        // The line shows the number too, so that Backspace takes back what
        // it shows and never reaches into the prompt.
        const std::u16string substituted = SubstituteLastResult(typedInput, lastResult);
        // The line is patched only while it still ends in the typed text. Otherwise only
        // `typedInput` takes the number.
        if (lineText.ends_with(typedInput)) {
            lineText.replace(lineText.size() - typedInput.size(), typedInput.size(), substituted);
            promptLabel.text = lineText;
        }
        typedInput = substituted;
    }
    if (TypedInputComplete(typedInput, pointExpected != 0)) {
        return 1;
    }
    // For example, with a point expected, "10" becomes "10," on both lines, and 0 asks for the y
    // part.
    OnChar(u',');
    return 0;
}

int CJQTalkPane::ParsePoint(double& x, double& y) {
    if (typedInput.empty()) {
        return 0;
    }
    // Relative and polar input count from the point stored by `ShowReferencePoint`.
    if (ReadTypedPoint(typedInput, referenceX, referenceY, x, y) == 0) {
        ShowInputError();
        return 0;
    }
    // Not shown yet; the next prompt in mode 0 moves this answered line to the message line.
    lineText = storedPrompt + PointText(x, y, 4);
    return 1;
}

int CJQTalkPane::ParseValue(double& v) {
    if (typedInput.empty()) {
        return 0;
    }
    bool typedEquals = false;
    // The two prefix flags were cleared by the last prompt through `ResetTypedInput`.
    // `equalsTyped` is recorded even when the read fails.
    const int read = ReadTypedValue(
        typedInput, {.diameterAllowed = diameterAllowed != 0, .equalsAllowed = equalsAllowed != 0},
        v, typedEquals);
    equalsTyped = typedEquals ? 1 : 0;
    if (read == 0) {
        ShowInputError();
        return 0;
    }
    lineText = storedPrompt + wedm::FixedText16(v, 4);
    return 1;
}

// Codes without a message show no box. Any nonzero code still empties the input and restores the
// prompt.
void CJQTalkPane::ShowInputError() {
    const std::u16string_view message = ErrorMessage(evalError);
    if (!message.empty()) {
        host_.Notifier().Show(message, wedm::kMbIconExclamation);
    }
    if (evalError != 0) {
        typedInput.clear();
        lineText = storedPrompt;
        ShowLineText();
    }
}

void CJQTalkPane::SetAnsweredPoint(double x, double y) {
    lineText = storedPrompt + PointText(x, y, 4);
}

void CJQTalkPane::ShowCursorPosition(double x, double y) {
    cursorReadout.text = u' ' + PointText(x, y, 3) + u'\n';
    Changed();
}

void CJQTalkPane::ShowReferencePoint(double x, double y) {
    referenceReadout.text = u' ' + PointText(x, y, 3);
    referenceX = x;
    referenceY = y;
    Changed();
}

// Each key has its own bit value, so their sum indexes the label table. For example, SHIFT 2 and
// CTRL 4 give 6, "SHIFT + CTRL". A released key stores 0.
int CJQTalkPane::TrackModifier(int key, int released) {
    switch (key) {
        case kKeyTab:
            settings_.tabHeld = released != 0 ? 0 : 1;
            break;
        case kKeyShift:
            settings_.shiftHeld = released != 0 ? 0 : 2;
            break;
        case kKeyControl:
            settings_.ctrlHeld = released != 0 ? 0 : 4;
            break;
        default:
            return 0;
    }
    const int held = (settings_.shiftHeld + settings_.tabHeld + settings_.ctrlHeld) & 7;
    modifierLabel.text = kModifierTexts[held];
    Changed();
    return 1;
}

void CJQTalkPane::OnSize(int cx) {
    layout = LayoutFor(cx);
    Changed();
}

// Any nonzero state flips to 0. The settings flag is copied from the label so that both always
// agree.
void CJQTalkPane::Toggle(CStaticEx& toggle, std::int32_t& flag) {
    toggle.state = toggle.state == 0 ? 1 : 0;
    flag = toggle.state;
    Changed();
}

void CJQTalkPane::OnLeftButtonDown(int x, int y) {
    if (layout.endPointsToggle.Contains(x, y)) {
        Toggle(endPointsToggle, settings_.showEndPoints);
    } else if (layout.axesToggle.Contains(x, y)) {
        Toggle(axesToggle, settings_.showAxes);
    } else if (layout.copyToggle.Contains(x, y)) {
        Toggle(copyToggle, settings_.copyMode);
    }
    // Repaints even when the click hit no toggle.
    host_.RepaintActiveView();
}

void CJQTalkPane::ToggleEndPoints() {
    Toggle(endPointsToggle, settings_.showEndPoints);
    host_.RepaintActiveView();
}

void CJQTalkPane::ToggleAxes() {
    Toggle(axesToggle, settings_.showAxes);
    host_.RepaintActiveView();
}

// Only the save-failure timer shows anything; other ids are ignored.
void CJQTalkPane::OnTimer(int id) {
    if (id == kSaveFailedTimer) {
        host_.Notifier().Show(u"存盘失败，文件或者文件夹只读，   \n或者文件可能已被其它程序打开！",
                              wedm::kMbIconExclamation);
    }
}

}  // namespace jq
