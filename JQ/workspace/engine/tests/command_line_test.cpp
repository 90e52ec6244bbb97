// The command-line pane: prompts and the message line, typing, typed points
// and values as Enter hands them over, error messages, readouts, the held-key
// label, the toggles and how each label is drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/engine/command_line.h"
#include "JQ/workspace/engine/evaluator.h"
#include "platform/testing/scripted_notifier.h"

namespace jq {
namespace {

// Stands in for the view: its scripted notifier keeps each message the pane raises in shown as a
// text and icon pair, and viewRepaints counts repaint requests so the toggle test can expect one
// per click.
class RecordingHost : public TalkPaneHost {
  public:
    wedm::Notifier& Notifier() override { return notifier; }
    void RepaintActiveView() override { ++viewRepaints; }

    wedm::ScriptedNotifier notifier;
    int viewRepaints = 0;
};

class CommandLineTest : public ::testing::Test {
  protected:
    // Feeds the text through OnChar one unit at a time, so typed answers take the same path as
    // keystrokes.
    void Type(std::u16string_view text) {
        for (char16_t c : text) {
            pane.OnChar(c);
        }
    }

    CSysSettings settings;
    RecordingHost host;
    // Declared after settings and host so both are constructed before the pane takes them, since
    // members are initialised in declaration order.
    CJQTalkPane pane{settings, host};
};

TEST_F(CommandLineTest, CreatedTexts) {
    EXPECT_EQ(pane.promptLabel.text, u"请输入 ->");
    EXPECT_EQ(pane.cursorReadout.text, u" 0.000,0.000");
    EXPECT_EQ(pane.referenceReadout.text, u" 0.000,0.000");
    EXPECT_EQ(pane.cursorReadout.state, 100);
    EXPECT_EQ(pane.modifierLabel.state, 0);
    EXPECT_EQ(pane.endPointsToggle.state, 1);
    EXPECT_EQ(pane.lastResult, 0.0);
}

TEST_F(CommandLineTest, PromptModes) {
    pane.ShowPrompt(1, u"圆心");
    Type(u"5,5");
    // Set to 1 so the next mode 0 prompt can be seen to clear it.
    pane.diameterAllowed = 1;
    // Mode 1 then mode 0: the old prompt and what was typed after it move to the message line
    // together, and the typed input is emptied.
    pane.ShowPrompt(0, u"半径");
    EXPECT_EQ(pane.messageLine.text, u"圆心5,5");
    EXPECT_EQ(pane.promptLabel.text, u"半径");
    EXPECT_TRUE(pane.typedInput.empty());
    EXPECT_EQ(pane.diameterAllowed, 0);

    // ShowPromptWith appends to the shown label only; lineText keeps the bare prompt.
    pane.ShowPromptWith(u" R=2.0000");
    EXPECT_EQ(pane.promptLabel.text, u"半径 R=2.0000");
    EXPECT_EQ(pane.lineText, u"半径");

    // Mode 2 shows its text without replacing storedPrompt, which still holds the earlier prompt.
    pane.ShowPrompt(2, u"请稍候");
    EXPECT_EQ(pane.promptLabel.text, u"请稍候");
    EXPECT_EQ(pane.storedPrompt, u"半径");

    pane.SetAnsweredPoint(1.0, -2.5);
    pane.SetPrompt(u"下一点");
    EXPECT_EQ(pane.messageLine.text, u"圆心5,5") << "SetPrompt keeps the message line";
    // The prompt set by SetPrompt is what this mode 0 prompt moves to the message line.
    pane.ShowPrompt(0, u"终点");
    EXPECT_EQ(pane.messageLine.text, u"下一点");
}

TEST_F(CommandLineTest, TypingAndBackspace) {
    pane.SetPrompt(u"P:");
    pane.OnChar(8);
    EXPECT_EQ(pane.promptLabel.text, u"P:") << "nothing typed: the prompt is not eaten";
    Type(u"12");
    // Enter and Tab add nothing to the typed text; the second argument of OnChar repeats a
    // character, so three x follow 12.
    pane.OnChar(u'\r');
    pane.OnChar(u'\t');
    pane.OnChar(u'x', 3);
    EXPECT_EQ(pane.typedInput, u"12xxx");
    // Four backspaces on the five characters of 12xxx leave 1; five more on that one character
    // stop at the bare prompt.
    pane.OnChar(8, 4);
    EXPECT_EQ(pane.typedInput, u"1");
    EXPECT_EQ(pane.promptLabel.text, u"P:1");
    pane.OnChar(8, 5);
    EXPECT_EQ(pane.promptLabel.text, u"P:");
    EXPECT_FALSE(pane.HasTypedInput());
}

// Enter as the view drives it: CheckInput, then the parse when accepted.
struct EnterCase {
    // Each case gives what was typed, whether Enter wants a point (mode 1 with ParsePoint) or one
    // value (mode 0 with ParseValue), and the expected results; parsed, x and y are read only when
    // checked is 1, and y stays 0 for values.
    const char16_t* typed;
    bool point;
    int checked;  // CheckInput's answer
    int parsed;
    double x;
    double y;
    const char16_t* line;     // the prompt line afterwards
    const char16_t* message;  // the message box, if any
};

TEST_F(CommandLineTest, EnterOnTypedInput) {
    // Every case starts from reference point (30,40) and lastResult 7.5: @5,0 gives (35,40);
    // <90,10 goes 10 at 90 degrees, giving (30,50); ?*2,? gives 7.5*2 and 7.5; i multiplies both
    // parts by 25.4; a lone 10 is held back with a comma for its y part. Accepted answers come
    // back on the line with four decimals.
    const EnterCase cases[] = {
        {u"10", true, 0, 0, 0, 0, u"P:10,", nullptr},
        {u"10,20", true, 1, 1, 10, 20, u"P:10.0000,20.0000", nullptr},
        {u"@5,0", true, 1, 1, 35, 40, u"P:35.0000,40.0000", nullptr},
        {u"<90,10", true, 1, 1, 30, 50, u"P:30.0000,50.0000", nullptr},
        {u"i1,1", true, 1, 1, 25.4, 25.4, u"P:25.4000,25.4000", nullptr},
        {u"o", true, 1, 1, 0, 0, u"P:0.0000,0.0000", nullptr},
        {u"?*2,?", true, 1, 1, 15, 7.5, u"P:15.0000,7.5000", nullptr},
        {u"all", true, 1, 0, 0, 0, u"P:", u"错误，参数不足！"},
        {u"1/0,1", true, 1, 0, 0, 0, u"P:", u"错误，除数为零！"},
        {u"(2,1", true, 1, 0, 0, 0, u"P:", u"代数式括号配对检查错误！"},
        {u"1,tan90", true, 1, 0, 0, 0, u"P:", u"错误，三角函数参数无效！"},
        {u"5#,1", true, 1, 0, 0, 0, u"P:", u"错误，非法字符！"},
        {u"1 + 2, 2e1", true, 1, 1, 3, 20, u"P:3.0000,20.0000", nullptr},
        {u"1x,1", true, 1, 0, 0, 0, u"P:", u"错误，非法字符！"},
        {u"12.5", false, 1, 1, 12.5, 0, u"P:12.5000", nullptr},
        {u"( 1 + 2 ) * 1.5E-1", false, 1, 1, 0.45, 0, u"P:0.4500", nullptr},
        {u"?/3", false, 1, 1, 2.5, 0, u"P:2.5000", nullptr},
        {u"d20", false, 1, 0, 0, 0, u"P:", u"错误，非法字符！"},
        {u"", true, 0, 0, 0, 0, u"P:", nullptr},
    };
    for (const EnterCase& c : cases) {
        // Reset before each case so no reference point, last result, prompt or message carries
        // over from the case before.
        pane.ShowReferencePoint(30.0, 40.0);
        pane.lastResult = 7.5;
        pane.SetPrompt(u"P:");
        host.notifier.shown.clear();
        Type(c.typed);
        const std::u16string typed = c.typed;
        // Narrows each UTF-16 unit to a char, which is enough to name these ASCII inputs in a
        // failure report.
        SCOPED_TRACE(std::string(typed.begin(), typed.end()));

        EXPECT_EQ(pane.CheckInput(c.point ? 1 : 0), c.checked);
        double x = 0.0;
        double y = 0.0;
        // Parse only what CheckInput accepted, as the view does.
        if (c.checked == 1) {
            const int parsed = c.point ? pane.ParsePoint(x, y) : pane.ParseValue(x);
            EXPECT_EQ(parsed, c.parsed);
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, c.y, 1e-9);
        }
        EXPECT_EQ(pane.lineText, c.line);
        if (c.message == nullptr) {
            EXPECT_TRUE(host.notifier.shown.empty());
        } else {
            ASSERT_EQ(host.notifier.shown.size(), 1u);
            EXPECT_EQ(host.notifier.shown[0].first, c.message);
            EXPECT_EQ(host.notifier.shown[0].second, wedm::kMbIconExclamation);
            EXPECT_TRUE(pane.typedInput.empty()) << "the operator types the answer again";
            EXPECT_EQ(pane.promptLabel.text, u"P:");
        }
    }
}

TEST_F(CommandLineTest, PointWaitsForItsSecondPart) {
    pane.SetPrompt(u"P:");
    Type(u"10");
    // The lone x part is held: CheckInput answers 0 and the line gains a comma, after which more
    // typing makes up the y part.
    EXPECT_EQ(pane.CheckInput(1), 0);
    EXPECT_EQ(pane.promptLabel.text, u"P:10,");
    Type(u"20");
    ASSERT_EQ(pane.CheckInput(1), 1);
    double x = 0.0;
    double y = 0.0;
    ASSERT_EQ(pane.ParsePoint(x, y), 1);
    EXPECT_EQ(x, 10.0);
    EXPECT_EQ(y, 20.0);
}

TEST_F(CommandLineTest, LastResultShownWhileThePointWaits) {
    pane.lastResult = 2.0;
    pane.SetPrompt(u"P:");
    Type(u"?");
    EXPECT_EQ(pane.CheckInput(1), 0);
    // The ? stands for lastResult, written out with six decimals while the point still waits for
    // its y part.
    EXPECT_EQ(pane.promptLabel.text, u"P:2.000000,");
    pane.OnChar(8, 20);
    EXPECT_EQ(pane.promptLabel.text, u"P:") << "Backspace stops at the prompt";
}

TEST_F(CommandLineTest, ValuePrefixesFollowThePrompt) {
    struct Case {
        const char16_t* typed;
        int diameter;
        int equals;
        double value;
        int equalsTyped;
    };
    // D halves the number where diameters are allowed (20 gives 10); = and // mark an equals
    // answer and set equalsTyped; a bare number leaves equalsTyped at 0 even where both forms are
    // allowed.
    const Case cases[] = {
        {u"D20", 1, 0, 10.0, 0},
        {u"=4", 0, 1, 4.0, 1},
        {u"//4", 0, 1, 4.0, 1},
        {u"4", 1, 1, 4.0, 0},
    };
    for (const Case& c : cases) {
        pane.SetPrompt(u"R:");
        pane.diameterAllowed = c.diameter;
        pane.equalsAllowed = c.equals;
        Type(c.typed);
        double v = 0.0;
        ASSERT_EQ(pane.CheckInput(0), 1);
        ASSERT_EQ(pane.ParseValue(v), 1);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(pane.equalsTyped, c.equalsTyped);
    }
}

TEST_F(CommandLineTest, Readouts) {
    // Three decimals after a leading space: 12.34567 rounds to 12.346.
    pane.ShowCursorPosition(12.34567, -0.0004);
    // A value that shows as zero shows without a sign.
    EXPECT_EQ(pane.cursorReadout.text, u" 12.346,0.000\n");
    pane.ShowReferencePoint(-1.5, 1e6);
    EXPECT_EQ(pane.referenceReadout.text, u" -1.500,1000000.000");
    // The reference readout also keeps the exact coordinates, the point that relative answers such
    // as @5,0 are measured from.
    EXPECT_EQ(pane.referenceX, -1.5);
    EXPECT_EQ(pane.referenceY, 1e6);
}

TEST_F(CommandLineTest, HeldKeyLabel) {
    struct Step {
        int key;
        int released;
        int result;
        const char16_t* label;
    };
    // Keys are listed in the fixed order SHIFT, CTRL, TAB whatever order they went down in; key 65
    // is not tracked, so TrackModifier returns 0 and leaves the label as it was.
    const Step steps[] = {
        {CJQTalkPane::kKeyShift, 0, 1, u"SHIFT"},
        {CJQTalkPane::kKeyControl, 0, 1, u"SHIFT + CTRL"},
        {CJQTalkPane::kKeyTab, 0, 1, u"SHIFT + CTRL + TAB"},
        {CJQTalkPane::kKeyShift, 1, 1, u"CTRL + TAB"},
        {65, 0, 0, u"CTRL + TAB"},
        {CJQTalkPane::kKeyControl, 1, 1, u"TAB"},
        {CJQTalkPane::kKeyShift, 0, 1, u"SHIFT + TAB"},
        {CJQTalkPane::kKeyTab, 1, 1, u"SHIFT"},
        {CJQTalkPane::kKeyShift, 1, 1, u""},
        {CJQTalkPane::kKeyControl, 0, 1, u"CTRL"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(pane.TrackModifier(s.key, s.released), s.result);
        EXPECT_EQ(pane.modifierLabel.text, s.label);
    }
    // Only CTRL is still held after the last step; the settings keep it as 4 while SHIFT and TAB
    // are back to 0.
    EXPECT_EQ(settings.ctrlHeld, 4);
    EXPECT_EQ(settings.shiftHeld, 0);
    EXPECT_EQ(settings.tabHeld, 0);
}

TEST_F(CommandLineTest, TogglesFlipTheirFlags) {
    pane.OnSize(1000);
    const CJQTalkPane::Layout& l = pane.layout;
    EXPECT_EQ(l.messageLine.width, 523);
    EXPECT_EQ(l.copyToggle.x, 945);

    struct Click {
        int x;
        int y;
        std::int32_t endPoints;
        std::int32_t axes;
        std::int32_t copy;
    };
    // All three flags start at 1; a click inside a toggle flips only its own flag and state, so
    // two clicks on copy bring it back, while clicks on the message line or above the toggles
    // change nothing.
    const Click clicks[] = {
        {l.endPointsToggle.x + 1, 30, 0, 1, 1},
        {l.axesToggle.x + 68, 51, 0, 0, 1},
        {l.copyToggle.x, 28, 0, 0, 0},
        {l.copyToggle.x, 28, 0, 0, 1},
        {l.messageLine.x + 5, 30, 0, 0, 1},
        {l.endPointsToggle.x + 5, 10, 0, 0, 1},  // above it, on the prompt line
    };
    int repaints = 0;
    for (const Click& c : clicks) {
        pane.OnLeftButtonDown(c.x, c.y);
        EXPECT_EQ(++repaints, host.viewRepaints) << "the view is drawn again after any click";
        EXPECT_EQ(settings.showEndPoints, c.endPoints);
        EXPECT_EQ(settings.showAxes, c.axes);
        EXPECT_EQ(settings.copyMode, c.copy);
        EXPECT_EQ(pane.endPointsToggle.state, c.endPoints);
        EXPECT_EQ(pane.axesToggle.state, c.axes);
        EXPECT_EQ(pane.copyToggle.state, c.copy);
    }

    // The toggle methods flip the same flags without a click, each asking for one more repaint.
    pane.ToggleEndPoints();
    pane.ToggleAxes();
    EXPECT_EQ(settings.showEndPoints, 1);
    EXPECT_EQ(settings.showAxes, 1);
    EXPECT_EQ(host.viewRepaints, repaints + 2);
}

TEST_F(CommandLineTest, LabelLooks) {
    using Frame = CStaticEx::Frame;
    using Align = CStaticEx::Align;
    struct Case {
        CStaticEx label;
        bool maximised;
        const char16_t* caption;
        Frame frame;
        Align align;
        int inset;
        bool grip;
    };
    // Copies of the toggle, so changing state here leaves the pane's own toggle as it is.
    CStaticEx shown = pane.endPointsToggle;
    CStaticEx hidden = pane.endPointsToggle;
    hidden.state = 0;
    CStaticEx single(u"拷贝", true, true);
    single.state = 0;
    // A toggle that is on shows its first caption raised; off, it shows its other caption with the
    // frame reversed, and a label given one caption keeps it. The prompt label is flat with an
    // inset of 6, and the size grip is drawn only while not maximised.
    const Case cases[] = {
        {shown, false, u"显示端点", Frame::kRaised, Align::kCentre, 0, false},
        {hidden, false, u"隐藏端点", Frame::kRaisedReversed, Align::kCentre, 0, false},
        {single, false, u"拷贝", Frame::kRaisedReversed, Align::kCentre, 0, false},
        {pane.cursorReadout, false, u" 0.000,0.000", Frame::kRaised, Align::kLeft, 0, false},
        {pane.promptLabel, false, u"请输入 ->", Frame::kFlat, Align::kLeft, 6, false},
        {pane.modifierLabel, false, u"", Frame::kNone, Align::kRight, 0, false},
        {pane.sizeGrip, false, u"", Frame::kNone, Align::kLeft, 0, true},
        {pane.sizeGrip, true, u"", Frame::kNone, Align::kLeft, 0, false},
    };
    for (const Case& c : cases) {
        const CStaticEx::Look look = c.label.GetLook(c.maximised);
        EXPECT_EQ(look.caption, c.caption);
        EXPECT_EQ(look.frame, c.frame);
        EXPECT_EQ(look.align, c.align);
        EXPECT_EQ(look.inset, c.inset);
        EXPECT_EQ(look.sizeGrip, c.grip);
    }
}

TEST_F(CommandLineTest, SaveFailedTimer) {
    // Other timer ids raise nothing; only kSaveFailedTimer shows the save-failed message, once,
    // with the exclamation icon.
    pane.OnTimer(7);
    EXPECT_TRUE(host.notifier.shown.empty());
    pane.OnTimer(CJQTalkPane::kSaveFailedTimer);
    ASSERT_EQ(host.notifier.shown.size(), 1u);
    EXPECT_EQ(host.notifier.shown[0].first,
              u"存盘失败，文件或者文件夹只读，   \n或者文件可能已被其它程序打开！");
    EXPECT_EQ(host.notifier.shown[0].second, wedm::kMbIconExclamation);
}

}  // namespace
}  // namespace jq
