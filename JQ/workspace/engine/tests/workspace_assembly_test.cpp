// The one wiring of program and tests: the harness gets its snapper, index,
// key actions and commands from the same assembly the program's view does.

#include "JQ/workspace/engine/workspace_assembly.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq {
namespace {

using testing::EngineHarness;

TEST(WorkspaceAssemblyTest, ClicksSnapThroughTheProgramsSnapperOnceTheSceneIsPainted) {
    EngineHarness h;
    // The expected snaps imply a circle of radius 50 centred at (100, 0) and a line with an end at
    // (-100, 80).
    NewCircle(0, 50, h.view.currentLayer->circles, 100, 0);
    NewLine(0, -100, 80, h.view.currentLayer->lines, -200, 80);
    h.SetWindow(-400, -300, 1);  // a repaint follows
    const struct {
        const char* name;
        double wx, wy;  // 1 pixel = 1 mm here
        double x, y;
    } cases[] = {
        {"quadrant, 2 pixels beside", 152, 1, 150, 0},
        {"centre, from just inside the edge", 100, 47, 100, 0},
        {"line end", -102, 81, -100, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts code generation, which waits for any snap, then clicks near a feature
        // and expects the exact feature point. For example, a click at (152, 1) lands on the
        // quadrant (150, 0).
        h.Start(command_id::kGenerateCode);
        ASSERT_EQ(h.view.inputMask, input_mask::kSnapAny);
        h.Click(c.wx, c.wy);
        EXPECT_DOUBLE_EQ(h.view.inputX, c.x);
        EXPECT_DOUBLE_EQ(h.view.inputY, c.y);
        // Escape is pressed twice before the next case so that case starts the command afresh.
        h.Esc();
        h.Esc();
    }
}

TEST(WorkspaceAssemblyTest, UnknownCommandIdIsAProgrammingErrorTheTestSees) {
    EngineHarness h;
    // An unregistered id throws logic_error, while id 0 is accepted as no command.
    EXPECT_THROW(h.view.SendCommand(4242), std::logic_error);
    EXPECT_NO_THROW(h.view.SendCommand(0));
}

TEST(WorkspaceAssemblyTest, KeysRunTheCommandsTheRegistryBindsThemTo) {
    EngineHarness h;
    h.ui.Clear();
    // F5 repaints once, F12 and F11 flip the path and mark display flags, and Insert starts code
    // generation.
    h.Key(virtual_key::kF5);
    EXPECT_EQ(h.ui.repaints, 1);

    const std::int32_t pathShown = h.view.codeList.PathShown;
    h.Key(virtual_key::kF12);
    EXPECT_NE(h.view.codeList.PathShown, pathShown);
    const std::int32_t marksShown = h.view.layers.MarksShown;
    h.Key(virtual_key::kF11);
    EXPECT_NE(h.view.layers.MarksShown, marksShown);

    h.Key(virtual_key::kInsert);
    EXPECT_EQ(h.view.command, command_id::kGenerateCode);
    h.Esc();
    // A key whose command nobody registered does nothing.
    if (CommandRegistry::Global().Find(command_id::kDelete) == nullptr) {
        EXPECT_NO_THROW(h.Key(virtual_key::kDelete));
        EXPECT_EQ(h.view.command, 0);
    }
}

TEST(WorkspaceAssemblyTest, ProgramRegistryBindsEachKeyOnceAndEveryToggleShowsItsState) {
    std::set<std::u16string> keys;
    // An entry's key field may list several keys separated by ';'. Every piece must be new to the
    // set, so "A;B" adds A and B, and a later "B" fails.
    for (const CommandInfo& entry : CommandRegistry::Global().Entries()) {
        std::u16string_view rest = entry.key;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find(u';'), rest.size());
            EXPECT_TRUE(keys.insert(std::u16string(rest.substr(0, end))).second)
                << "a key bound twice, by command " << entry.id;
            // The min keeps remove_prefix inside the view when the last piece has no ';' after it.
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        // Each toggle needs a checked callback or a current text to show its state.
        if (entry.kind == CommandKind::kToggle) {
            EXPECT_TRUE(entry.checked || entry.currentText) << entry.id;
        }
    }
}

TEST(WorkspaceAssemblyTest, SnapModeChecksFollowTheSnapWord) {
    EngineHarness h;
    const CommandRegistry& registry = CommandRegistry::Global();
    // For each snap-mode command, the checked callback agrees with SnapModeChecked on the current
    // snap word, and starting the command flips the result.
    for (const std::int32_t id : {32710, 32711, 32713, 32714, 32717}) {
        const CommandInfo* entry = registry.Find(id);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(static_cast<bool>(entry->checked));
        const bool before = entry->checked(h.view);
        EXPECT_EQ(before, SnapModeChecked(h.view, id));
        h.Start(id);
        EXPECT_NE(entry->checked(h.view), before);
        EXPECT_EQ(entry->checked(h.view), SnapModeChecked(h.view, id));
    }
}

}  // namespace
}  // namespace jq
