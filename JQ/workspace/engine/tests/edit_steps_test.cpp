// Undo and redo across commands: a command adds lines at the current edit
// step, undo and redo flip steps, and the first edit after an undo or redo
// collapses the history.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQ/model/layer.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq {
namespace {

using testing::EngineHarness;

constexpr std::int32_t kAddLine = 40101;

// Two clicks give a line of the current layer at the current edit step; the
// command then waits for the next line.
void RegisterAddLine(CommandRegistry& registry) {
    registry.Register({kAddLine, u"两点直线", u"", "", CommandKind::kInteractive,
                       HandlerOf([](CJQWedmView& view) {
                           view.BeginCommand(kAddLine);
                           switch (view.step) {
                               case 0:
                                   view.ShowStepPrompt(u"起点");
                                   view.inputMask = input_mask::kSnapAny;
                                   break;
                               case 1:
                                   view.candidates[0] = view.inputX;
                                   view.candidates[1] = view.inputY;
                                   view.ShowStepPrompt(u"终点");
                                   break;
                               case 2: {
                                   auto line = std::make_unique<CLine>();
                                   line->x1 = view.candidates[0];
                                   line->y1 = view.candidates[1];
                                   line->x2 = view.inputX;
                                   line->y2 = view.inputY;
                                   line->createdStep = view.editStep;
                                   view.currentLayer->lines.AddTail(std::move(line));
                                   view.CommitEditStep();
                                   view.step = 0;
                                   view.ShowStepPrompt(u"起点");
                                   break;
                               }
                               default:
                                   view.EndCommand();
                                   break;
                           }
                       })});
}

class EditStepsTest : public ::testing::Test {
  protected:
    EditStepsTest() {
        RegisterFrameworkCommands(registry);
        RegisterAddLine(registry);
    }

    // 'A' draws a line whose start x is 20 times its number (1, 2, ...), 'U'
    // undo, 'R' redo. The lines keep out of each other's and the axes' snap reach.
    void Play(const std::string& script) {
        for (char op : script) {
            if (op == 'A') {
                ++drawn;
                h.Start(kAddLine);
                h.Click(20 * drawn, 50);
                h.Click(20 * drawn, 80);
                h.Esc();
            } else {
                h.Start(op == 'U' ? command_id::kUndo : command_id::kRedo);
            }
        }
    }

    // Start x of the lines shown, and of all lines the drawing keeps.
    std::vector<int> Lines(bool shownOnly) const {
        std::vector<int> out;
        for (const auto& line : h.view.currentLayer->lines) {
            if (!shownOnly || line->hidden == 0) {
                out.push_back(static_cast<int>(line->x1) / 20);
            }
        }
        return out;
    }

    CommandRegistry registry;
    EngineHarness h{registry};
    int drawn = 0;
};

struct EditCase {
    const char* name;
    const char* script;
    std::vector<int> shown;
    std::vector<int> kept;
    std::int32_t editStep;
    std::int32_t undoPosition;
    std::int32_t redoLimit;
    std::int32_t afterUndo;
};

const EditCase kEditCases[] = {
    // Steps 0 and 1; the first edit after a new drawing is never undone.
    {"two_edits_then_undo", "AAU", {1}, {1, 2}, 2, 1, 2, 1},
    {"second_undo_does_nothing", "AAUU", {1}, {1, 2}, 2, 1, 2, 1},
    {"redo_brings_it_back", "AAUR", {1, 2}, {1, 2}, 2, 2, 2, 2},
    {"redo_without_undo_does_nothing", "AAR", {1, 2}, {1, 2}, 2, 2, 2, 2},
    // The edit after undo and redo collapses the history: one undo then
    // removes only that edit.
    {"edit_after_redo_collapses", "AAURAU", {1, 2}, {1, 2, 3}, 2, 1, 2, 1},
    // The undone edit is discarded for good by the next one.
    {"edit_after_undo_discards_undone", "AAAAUA", {1, 2, 3, 5}, {1, 2, 3, 5}, 2, 2, 2, 0},
    {"undo_of_nothing_still_collapses", "UA", {1}, {1}, 2, 2, 2, 0},
};

class EditStepsCaseTest : public EditStepsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditStepsCaseTest, CountersAndShownLines) {
    const EditCase& c = GetParam();
    Play(c.script);
    EXPECT_EQ(Lines(true), c.shown);
    EXPECT_EQ(Lines(false), c.kept);
    EXPECT_EQ(h.view.editStep, c.editStep);
    EXPECT_EQ(h.view.undoPosition, c.undoPosition);
    EXPECT_EQ(h.view.redoLimit, c.redoLimit);
    EXPECT_EQ(h.view.afterUndo, c.afterUndo);
}

INSTANTIATE_TEST_SUITE_P(Scripts, EditStepsCaseTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditStepsTest, UndoEndsTheRunningCommandFirst) {
    Play("AA");
    h.Start(kAddLine);
    h.Click(190, 90);
    h.Key(virtual_key::kF5);  // a refresh changes nothing
    h.Start(command_id::kUndo);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_EQ(Lines(true), std::vector<int>{1});
}

TEST_F(EditStepsTest, StampsFollowTheCurrentEditStep) {
    Play("AAA");
    std::vector<std::int32_t> stamps;
    for (const auto& line : h.view.currentLayer->lines) {
        stamps.push_back(line->createdStep);
    }
    EXPECT_EQ(stamps, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(h.view.CurrentEditStep(), 3);
    EXPECT_EQ(Workspace().CurrentEditStep(), 3);
}

}  // namespace
}  // namespace jq
