/*
 * Checks the command table: the global registry holds undo and redo with their menu texts,
 * Register turns away id 0, a repeated id and a missing handler while keeping the first entry, and
 * PlainMenuText strips accelerator marks from menu text.
 */
#include "JQ/workspace/engine/command_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "JQ/workspace/engine/command_ids.h"

namespace jq {
namespace {

TEST(CommandRegistryTest, GlobalTableHoldsUndoAndRedo) {
    const CommandRegistry& registry = CommandRegistry::Global();
    const CommandInfo* undo = registry.Find(command_id::kUndo);
    const CommandInfo* redo = registry.Find(command_id::kRedo);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(undo->text, u"取消(&U)");
    EXPECT_EQ(redo->text, u"重做(&R)");
}

TEST(CommandRegistryTest, RefusesIdZeroDuplicatesAndMissingHandlers) {
    CommandRegistry registry;
    const auto handler = HandlerOf([](CJQWedmView&) {});
    EXPECT_TRUE(registry.Register({7, u"七", u"", "", CommandKind::kInteractive, handler}));
    // A second registration under id 7 is refused and the first text stays.
    EXPECT_FALSE(registry.Register({7, u"又七", u"", "", CommandKind::kInteractive, handler}));
    EXPECT_FALSE(registry.Register({0, u"零", u"", "", CommandKind::kInteractive, handler}));
    EXPECT_FALSE(registry.Register({8, u"八", u"", "", CommandKind::kInteractive, nullptr}));
    ASSERT_EQ(registry.Entries().size(), 1u);
    EXPECT_EQ(registry.Find(7)->text, u"七");
}

TEST(CommandRegistryTest, PlainMenuTextDropsAcceleratorMarks) {
    const struct {
        std::u16string text;
        std::u16string plain;
    } cases[] = {
        {u"取消(&U)", u"取消"},
        {u"两点直线\tL", u"两点直线"},
        {u"&File", u"File"},
        {u"半(&", u"半("},
    };
    // Each & is dropped even when nothing follows it, a (&U) group goes as a whole, and everything
    // from a tab on is cut.
    for (const auto& c : cases) {
        EXPECT_EQ(PlainMenuText(c.text), c.plain);
    }
}

}  // namespace
}  // namespace jq
