#pragma once
// The one table of the workspace's commands. Menus, toolbars, accelerators, the
// screen menu and the quick menu are all built from it, and the view runs a
// command by making its handler from the entry's factory.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jq {

class CJQWedmView;

// A command's handler: a step machine re-entered with the view's `step` each
// time an input arrives (Esc 100, pre-emption 101). One object per view and
// command, kept for the view's life.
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
    std::u16string key;   // accelerators, as "Ctrl+Z;Alt+Backspace"; empty for none
    std::string icon;     // toolbar and screen-menu icon name; empty for none
    CommandKind kind = CommandKind::kInteractive;
    std::function<std::unique_ptr<InteractiveCommand>()> factory;
};

class CommandRegistry {
  public:
    // The process-wide table, with the framework's own commands registered.
    static CommandRegistry& Global();

    // False (and nothing stored) for id 0, an id already present or an entry
    // without a factory.
    bool Register(CommandInfo info);
    const CommandInfo* Find(std::int32_t id) const;
    const std::vector<CommandInfo>& Entries() const { return entries_; }

  private:
    std::vector<CommandInfo> entries_;
};

// Undo, redo, repeat-last-command, the two layer commands and fit-to-window.
void RegisterFrameworkCommands(CommandRegistry& registry);

// A handler made of a function, for commands written as one free function.
std::function<std::unique_ptr<InteractiveCommand>()> HandlerOf(
    std::function<void(CJQWedmView&)> run);

// The menu text without its "&" marks, its "(&X)" accelerator and what follows
// a tab.
std::u16string PlainMenuText(std::u16string_view text);

}  // namespace jq
