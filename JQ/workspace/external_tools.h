#pragma once
// External tools hung into the Tools menu: their list as the settings table
// `tool` keeps it, the menu ids they get, the two macros and the launch. The
// argument template is split into arguments first and the macros are expanded
// inside each argument, so a path with spaces or ';' stays one argument; the
// program is started directly, never through a shell.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAdoDatabase;

namespace wedm {
class Notifier;
}

namespace jq {

struct CGrandTool {
    std::int32_t commandId = 0;  // given when the Tools menu was last built
    bool deleted = false;        // deleted in the dialog: no menu item
    std::u16string title;        // field n
    std::u16string command;      // field c: a program or a document
    std::u16string arguments;    // field p
    std::u16string folder;       // field d: working folder
};

using ToolList = std::vector<std::shared_ptr<CGrandTool>>;

namespace tool_menu {
inline constexpr std::int32_t kFirstId = 2000;
inline constexpr std::int32_t kLastId = 2100;
}  // namespace tool_menu

// The tools of table `tool` in record order; an empty or missing table gives none.
ToolList LoadTools(CAdoDatabase& db);
// Gives the tools that are not deleted the ids 2000 to 2100 in order; the tools
// that get a menu item.
std::vector<CGrandTool*> AssignToolIds(const ToolList& tools);

// Table `tool`: deletes the record of that title; adds a record unless the
// title is there (true when added); rewrites the table as the list in order.
void DeleteToolRecord(CAdoDatabase& db, const std::u16string& title);
bool AddToolRecord(CAdoDatabase& db, const CGrandTool& tool);
void RewriteToolTable(CAdoDatabase& db, const ToolList& tools);

// Replaces "$(CodeName)" by the code file and "$(ExePath)" by the program
// folder; false (text unchanged) when the code is needed but not saved.
bool ExpandToolText(std::u16string& text, const std::u16string& codeFileName,
                    const std::u16string& programFolder);

struct ToolLaunch {
    QString command;
    QStringList arguments;
    QString folder;
};
// The command, each argument and the folder expanded; "代码未存盘!" and nothing
// when a macro needs a code file that was not saved.
std::optional<ToolLaunch> PrepareToolLaunch(const CGrandTool& tool,
                                            const std::u16string& codeFileName,
                                            const std::u16string& programFolder,
                                            wedm::Notifier& notifier);
// A program is started detached in the folder; a file that is not a program
// is opened with the desktop's viewer. False when nothing could be started.
bool LaunchTool(const ToolLaunch& launch);

}  // namespace jq
