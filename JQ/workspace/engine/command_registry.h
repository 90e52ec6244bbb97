#pragma once
// The one table of the workspace's commands. Menus, toolbars, accelerators, the
// screen menu and the quick menu are all built from it, and the view runs a
// command by making its handler from the entry's factory.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jq {

class CJQWedmView;

// A command's handler: a step machine re-entered with the view's `step` each
// time an input arrives (Esc 100, pre-emption 101). One object per view and
// command, kept for the view's life.
//
// Writing a command: `Run` starts with `view.BeginCommand(id)` and switches on
// `view.step` over the command's own named steps (an enum from
// `command_step::kStart`, 0). Each step shows its prompt (`ShowStepPrompt`) and
// sets `view.inputMask` to a named mask (`input_mask::kPoint`, `kYesNoKey`,
// `kClick`, ...); each input re-enters one step further, so a step that must
// take the next input itself says `view.ExpectInputAt(step)`; any other step
// ends with `view.EndCommand()`. The family registers its entries in
// `RegisterWorkspaceCommands` (workspace_assembly.cpp) with text and keys
// (Qt's portable spelling; the menus, toolbars and the view's keys read them
// only here). Its tests drive it through `testing::EngineHarness`, which has
// the program's registry, wiring and shipped settings.
class InteractiveCommand {
  public:
    virtual ~InteractiveCommand() = default;
    virtual void Run(CJQWedmView& view) = 0;
};

enum class CommandKind {
    kInteractive,  // a step machine that waits for input
    kImmediate,    // runs to its end at once (undo, redo, view commands)
    kToggle,       // flips a display or edit state; its menu item carries a check
};

struct CommandInfo {
    std::int32_t id = 0;
    std::u16string text;  // menu text, with its "&" accelerator marks
    // Accelerators in Qt's portable spelling, as "Ctrl+Z;Alt+Backspace"; empty
    // for none. The menus, the toolbars and the view's keys all take them from here.
    std::u16string key;
    std::string icon;  // toolbar and screen-menu icon name; empty for none
    CommandKind kind = CommandKind::kInteractive;
    std::function<std::unique_ptr<InteractiveCommand>()> factory;
    // The members below are optional, and most entries leave them out.
    // A toggle shows its state either by a check mark (`checked`) or by the
    // text its menu item reads now (`currentText`); empty for the other.
    std::function<bool(const CJQWedmView&)> checked = {};
    std::function<std::u16string(const CJQWedmView&)> currentText = {};
    // The screen menu's own caption where it names the command otherwise than
    // the menus do; empty where it shows the menu text.
    std::u16string screenText = {};
};

// The entry with the screen menu's own caption.
CommandInfo WithScreenText(CommandInfo info, std::u16string_view screenText);

// The caption of the command's button on the screen menu.
std::u16string ScreenMenuText(const CommandInfo& info);

class CommandRegistry {
  public:
    // The process-wide table with every workspace command registered
    // (`RegisterWorkspaceCommands`): the program's and the tests' table.
    static CommandRegistry& Global();

    // False (and nothing stored) for id 0, an id already present or an entry
    // without a factory.
    bool Register(CommandInfo info);
    const CommandInfo* Find(std::int32_t id) const;
    // The entry whose accelerators include the key named so ("F5", "Ins"), in
    // the accelerators' own spelling; null for none or an empty name.
    const CommandInfo* FindByKey(std::u16string_view name) const;
    const std::vector<CommandInfo>& Entries() const { return entries_; }

  private:
    std::vector<CommandInfo> entries_;
};

// Undo, redo, repeat-last-command, the two layer commands, refresh, the
// dimensions' visibility and fit-to-window.
void RegisterFrameworkCommands(CommandRegistry& registry);

// The accelerator name of a virtual key without modifiers ("Ins", "Del",
// "F1" to "F12"); empty for the keys no command is bound to.
std::u16string VirtualKeyName(int key);

// A handler made of a function, for commands written as one free function.
std::function<std::unique_ptr<InteractiveCommand>()> HandlerOf(
    std::function<void(CJQWedmView&)> run);

// The menu text without its "&" marks, its "(&X)" accelerator and what follows
// a tab.
std::u16string PlainMenuText(std::u16string_view text);

}  // namespace jq
