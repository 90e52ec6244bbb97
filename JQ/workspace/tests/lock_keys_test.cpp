// The lock-key indicators read off the keys the program receives.

#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "JQ/workspace/lock_keys.h"
#include "JQ/workspace/tests/frame_fixture.h"

namespace jq {
namespace {

// Every step updates the same state, so each expected triple depends on all the steps before it.
// The triples show the first flag following letter case, the second keypad keys and the third
// Scroll Lock. For example, "A" without Shift reads as Caps on, "A" with Shift as off, and "b"
// with Shift as on again.
TEST(LockKeys, KeysTellTheLockStates) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        LockKeys after;
    } steps[] = {
        {Qt::Key_A, Qt::NoModifier, "A", {true, false, false}},
        {Qt::Key_A, Qt::ShiftModifier, "A", {false, false, false}},
        {Qt::Key_B, Qt::ShiftModifier, "b", {true, false, false}},
        {Qt::Key_B, Qt::NoModifier, "b", {false, false, false}},
        // Control letters say nothing about the case.
        {Qt::Key_C, Qt::ControlModifier, "\x03", {false, false, false}},
        {Qt::Key_CapsLock, Qt::NoModifier, "", {true, false, false}},
        {Qt::Key_7, Qt::KeypadModifier, "7", {true, true, false}},
        // A keypad move with Shift can come with Num Lock on.
        {Qt::Key_Home, Qt::KeypadModifier | Qt::ShiftModifier, "", {true, true, false}},
        {Qt::Key_Home, Qt::KeypadModifier, "", {true, false, false}},
        // The main keyboard's digits and arrows say nothing about Num Lock.
        {Qt::Key_7, Qt::NoModifier, "7", {true, false, false}},
        {Qt::Key_Period, Qt::KeypadModifier, ".", {true, true, false}},
        {Qt::Key_Left, Qt::NoModifier, "", {true, true, false}},
        {Qt::Key_ScrollLock, Qt::NoModifier, "", {true, true, true}},
        {Qt::Key_ScrollLock, Qt::NoModifier, "", {true, true, false}},
        {Qt::Key_NumLock, Qt::NoModifier, "", {true, false, false}},
    };
    LockKeys state;
    int step = 0;
    for (const auto& s : steps) {
        ObserveKey(state, s.key, s.modifiers, QString::fromLatin1(s.text));
        // The step index is streamed so that a failure names the step.
        EXPECT_EQ(state, s.after) << "step " << step;
        ++step;
    }
}

// Uses the frame fixture unchanged.
class LockIndicators : public testing::FrameFixture {};

// The labels are found by object name, and "enabled" is how each one shows its lock as on.
TEST_F(LockIndicators, TheStatusBarShowsTheLocksOfKeysTypedInTheView) {
    auto* caps = frame->statusBar()->findChild<QLabel*>(QStringLiteral("CAP"));
    auto* num = frame->statusBar()->findChild<QLabel*>(QStringLiteral("NUM"));
    auto* scroll = frame->statusBar()->findChild<QLabel*>(QStringLiteral("SCRL"));
    ASSERT_NE(caps, nullptr);
    ASSERT_NE(num, nullptr);
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(caps->isEnabled());
    // A plain Z click carries lower-case text, so Caps stays off.
    QTest::keyClick(&frame->View(), Qt::Key_Z, Qt::NoModifier);
    EXPECT_FALSE(caps->isEnabled());
    // Each press counts once although it goes up to the window.
    QTest::keyClick(&frame->View(), Qt::Key_ScrollLock);
    EXPECT_TRUE(scroll->isEnabled());
    QTest::keyClick(&frame->View(), Qt::Key_ScrollLock);
    EXPECT_FALSE(scroll->isEnabled());
    QTest::keyClick(&frame->View(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_TRUE(num->isEnabled());
    // Explicit upper-case text with no Shift reads as Caps on.
    QTest::sendKeyEvent(QTest::KeyAction::Click, &frame->View(), Qt::Key_Q, QStringLiteral("Q"),
                        Qt::NoModifier);
    EXPECT_TRUE(caps->isEnabled());
    // None of the lock keys or letters above counted as an unknown command.
    EXPECT_EQ(frame->View().unknownCommands, 0);
}

}  // namespace
}  // namespace jq
