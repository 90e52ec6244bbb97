/*
 * Holds the table of command entries and looks them up by id or by accelerator name. `Register`
 * accepts an entry only with a nonzero, unused id and a factory. The global table is filled once
 * by `RegisterWorkspaceCommands`. The helpers make handlers from plain functions, name virtual
 * keys in the accelerators' spelling, and strip menu text for screen captions.
 */
#include "JQ/workspace/engine/command_registry.h"

#include <algorithm>
#include <utility>

#include "JQ/workspace/engine/command_ids.h"
#include "JQ/workspace/engine/workspace_assembly.h"

namespace jq {

namespace {

// Adapts one free function to the step-machine interface; `Run` calls it with the view each time
// the command is re-entered.
class FunctionCommand : public InteractiveCommand {
  public:
    explicit FunctionCommand(std::function<void(CJQWedmView&)> run) : run_(std::move(run)) {}
    void Run(CJQWedmView& view) override { run_(view); }

  private:
    std::function<void(CJQWedmView&)> run_;
};

}  // namespace

CommandRegistry& CommandRegistry::Global() {
    // Built once on first use, which is thread-safe for a function-local static. The object is
    // never deleted, so it stays usable during static destruction.
    static CommandRegistry* registry = [] {
        auto* made = new CommandRegistry;
        RegisterWorkspaceCommands(*made);
        return made;
    }();
    return *registry;
}

bool CommandRegistry::Register(CommandInfo info) {
    if (info.id == 0 || !info.factory || Find(info.id) != nullptr) {
        return false;
    }
    entries_.push_back(std::move(info));
    return true;
}

// A linear search. The returned pointer stays valid only until the next `Register`, whose
// `push_back` may reallocate.
const CommandInfo* CommandRegistry::Find(std::int32_t id) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [id](const CommandInfo& entry) { return entry.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

const CommandInfo* CommandRegistry::FindByKey(std::u16string_view name) const {
    if (name.empty()) {
        return nullptr;
    }
    for (const CommandInfo& entry : entries_) {
        std::u16string_view keys = entry.key;
        while (!keys.empty()) {
            // For "Ctrl+Z;Alt+Backspace" and "Alt+Backspace", the first piece fails, 7 characters
            // are dropped, and the rest matches exactly (case counts). The first entry that
            // matches wins.
            const std::size_t end = std::min(keys.find(u';'), keys.size());
            if (keys.substr(0, end) == name) {
                return &entry;
            }
            keys.remove_prefix(std::min(end + 1, keys.size()));
        }
    }
    return nullptr;
}

std::u16string VirtualKeyName(int key) {
    if (key == virtual_key::kInsert) {
        return u"Ins";
    }
    if (key == virtual_key::kDelete) {
        return u"Del";
    }
    if (key >= virtual_key::kF1 && key <= virtual_key::kF12) {
        std::u16string name = u"F";
        // For example, 0x7A gives 11, which is written as "F11".
        const int number = key - virtual_key::kF1 + 1;
        if (number >= 10) {
            name.push_back(static_cast<char16_t>(u'0' + number / 10));
        }
        name.push_back(static_cast<char16_t>(u'0' + number % 10));
        return name;
    }
    return {};
}

std::function<std::unique_ptr<InteractiveCommand>()> HandlerOf(
    std::function<void(CJQWedmView&)> run) {
    // Each call of the factory makes a new handler holding its own copy of `run`.
    return [run = std::move(run)] { return std::make_unique<FunctionCommand>(run); };
}

CommandInfo WithScreenText(CommandInfo info, std::u16string_view screenText) {
    info.screenText = screenText;
    return info;
}

std::u16string ScreenMenuText(const CommandInfo& info) {
    return info.screenText.empty() ? PlainMenuText(info.text) : info.screenText;
}

// For example, "&Open(&O)\tCtrl+O" gives "Open". In "A&&B" both marks drop, which gives "AB".
std::u16string PlainMenuText(std::u16string_view text) {
    text = text.substr(0, text.find(u'\t'));
    std::u16string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "(&U)" goes as a whole; a bare "&" only loses itself.
        if (text[i] == u'(' && i + 3 < text.size() && text[i + 1] == u'&' && text[i + 3] == u')') {
            i += 3;
            continue;
        }
        if (text[i] == u'&') {
            continue;
        }
        plain.push_back(text[i]);
    }
    return plain;
}

}  // namespace jq
