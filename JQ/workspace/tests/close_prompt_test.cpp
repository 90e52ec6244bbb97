// Closing the main window with a modified drawing asks to save it first.

#include "JQ/workspace/tests/frame_fixture.h"

namespace jq {
namespace {

using testing::FrameFixture;
using testing::Q;

// One row of the table: the drawing is modified first or not, the answer given to the save
// question, the save-as dialog gives a path or an empty string as a cancel, and whether the window
// is expected to close.
struct CloseCase {
    const char* name;
    bool modified;
    int answer;
    bool saveAsChosen;
    bool closes;
};

class ClosePrompt : public FrameFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosePrompt, ClosesOnlyWhenNothingUnsavedIsLost) {
    const CloseCase& c = GetParam();
    if (c.modified) {
        DrawLines(1);
    }
    const std::filesystem::path target = folder / "closing.jq";
    // Both answers are queued before close() is called, because the question and the save-as
    // dialog are shown inside it.
    notifier.Answer({c.answer});
    dialogAnswers.push_back(c.saveAsChosen ? Q(target) : QString());

    const bool closed = frame->close();

    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(frame->isVisible(), !c.closes);
    // The save question appears only for a modified drawing; an unmodified one closes without
    // using the queued answer.
    EXPECT_EQ(notifier.shown.size(), c.modified ? 1u : 0u);
    if (c.modified) {
        EXPECT_EQ(notifier.shown[0].first, u"文件未保存，要现在保存吗？");
    }
    // A file is written only when the answer is Yes and a path was chosen. A cancelled save-as
    // after Yes keeps the window open and writes nothing.
    EXPECT_EQ(std::filesystem::exists(target), c.answer == wedm::kIdYes && c.saveAsChosen);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ClosePrompt,
    ::testing::Values(CloseCase{"unmodified_closes", false, wedm::kIdYes, false, true},
                      CloseCase{"cancel_stays", true, wedm::kIdCancel, false, false},
                      CloseCase{"no_closes_unsaved", true, wedm::kIdNo, false, true},
                      CloseCase{"yes_saves_and_closes", true, wedm::kIdYes, true, true},
                      CloseCase{"yes_with_cancelled_save_stays", true, wedm::kIdYes, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jq
