/*
 * Stores the Tools menu's external tools in the settings table and launches them. Each record
 * function opens the set, edits it and closes it again. A launch first goes through
 * PrepareToolLaunch, which expands the macros in the command, in each argument and in the folder,
 * and then through LaunchTool, which starts or opens the result.
 */
#include "JQ/workspace/external_tools.h"

#include <QFileInfo>
#include <QProcess>

#include "Tessik/ado_database.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/url_opener.h"
#include "wedm/notifier.h"

namespace jq {

namespace {

constexpr char16_t kTable[] = u"tool";
constexpr std::u16string_view kCodeName = u"$(CodeName)";
constexpr std::u16string_view kExePath = u"$(ExePath)";

// The search resumes after the inserted value, so a value that itself contains the macro is not
// expanded again and cannot loop; for example "a$(CodeName)b" with "x.c" becomes "ax.cb", and the
// next search starts at index 4.
void ReplaceAll(std::u16string& text, std::u16string_view macro, const std::u16string& value) {
    for (std::size_t at = text.find(macro); at != std::u16string::npos;
         at = text.find(macro, at + value.size())) {
        text.replace(at, macro.size(), value);
    }
}

// Uses the same field names that LoadTools reads; both callers call it right after a successful
// AddNew.
void PutTool(CAdoDatabase& db, const CGrandTool& tool) {
    db.PutCollect(u"n", tool.title);
    db.PutCollect(u"c", tool.command);
    db.PutCollect(u"p", tool.arguments);
    db.PutCollect(u"d", tool.folder);
}

using wedm::Q;

}  // namespace

ToolList LoadTools(CAdoDatabase& db) {
    ToolList tools;
    db.OpenSet(kTable);
    // A record whose title is null ends the list.
    while (!db.GetCollect(u"n").IsNull()) {
        auto tool = std::make_shared<CGrandTool>();
        tool->title = db.GetCollectString(u"n");
        tool->command = db.GetCollectString(u"c");
        tool->arguments = db.GetCollectString(u"p");
        tool->folder = db.GetCollectString(u"d");
        if (db.MoveNext() == 0) {
            break;
        }
        tools.push_back(std::move(tool));
    }
    db.CloseSet();
    return tools;
}

std::vector<CGrandTool*> AssignToolIds(const ToolList& tools) {
    std::vector<CGrandTool*> shown;
    std::int32_t id = tool_menu::kFirstId;
    for (const auto& tool : tools) {
        if (tool->deleted) {
            continue;
        }
        // Ids run from 2000 to 2100 inclusive, so at most 101 tools get a menu item; deleted tools
        // take no id, and the returned pointers stay valid only while the list's shared pointers
        // hold the tools.
        if (id > tool_menu::kLastId) {
            break;
        }
        tool->commandId = id++;
        shown.push_back(tool.get());
    }
    return shown;
}

void DeleteToolRecord(CAdoDatabase& db, const std::u16string& title) {
    // A nonzero result means that a record with this title was found.
    if (db.OpenSet(kTable, title.c_str(), u"n") != 0) {
        db.Delete(0);
    }
    db.CloseSet();
}

bool AddToolRecord(CAdoDatabase& db, const CGrandTool& tool) {
    if (db.OpenSet(kTable, tool.title.c_str(), u"n") != 0) {
        db.CloseSet();
        return false;
    }
    // An empty table opens with 0 but takes a first record.
    db.OpenSet(kTable);
    // Through the comma operator, the fields are filled only after AddNew succeeds, and the result
    // is then Update's.
    const bool added = db.AddNew() != 0 && (PutTool(db, tool), db.Update() != 0);
    db.CloseSet();
    return added;
}

void RewriteToolTable(CAdoDatabase& db, const ToolList& tools) {
    db.OpenSet(kTable);
    while (db.GetRecordCount() > 0) {
        // A failing delete ends the loop, which would otherwise keep spinning on a count that
        // never drops.
        if (db.Delete(1) == 0) {
            break;
        }
    }
    for (const auto& tool : tools) {
        // A tool deleted in the dialog stays deleted.
        if (!tool->deleted && db.AddNew() != 0) {
            PutTool(db, *tool);
            db.Update();
        }
    }
    db.CloseSet();
}

bool ExpandToolText(std::u16string& text, const std::u16string& codeFileName,
                    const std::u16string& programFolder) {
    // The check runs before any replacement, so the text is unchanged when false is returned;
    // $(ExePath) alone never fails.
    if (text.find(kCodeName) != std::u16string::npos && codeFileName.empty()) {
        return false;
    }
    ReplaceAll(text, kCodeName, codeFileName);
    ReplaceAll(text, kExePath, programFolder);
    return true;
}

std::optional<ToolLaunch> PrepareToolLaunch(const CGrandTool& tool,
                                            const std::u16string& codeFileName,
                                            const std::u16string& programFolder,
                                            wedm::Notifier& notifier) {
    // Returns std::nullopt_t, which each return converts to the empty optional.
    auto refuse = [&notifier] {
        notifier.Show(u"代码未存盘!", wedm::kMbIconInformation);
        return std::nullopt;
    };
    std::u16string command = tool.command;
    if (!ExpandToolText(command, codeFileName, programFolder)) {
        return refuse();
    }
    ToolLaunch launch{Q(command), {}, {}};
    // The command itself is not split: the whole expanded string is taken as the program.
    for (const QString& argument : QProcess::splitCommand(Q(tool.arguments))) {
        std::u16string expanded = argument.toStdU16String();
        if (!ExpandToolText(expanded, codeFileName, programFolder)) {
            return refuse();
        }
        launch.arguments.append(Q(expanded));
    }
    std::u16string folder = tool.folder;
    if (!ExpandToolText(folder, codeFileName, programFolder)) {
        return refuse();
    }
    launch.folder = Q(folder);
    return launch;
}

bool LaunchTool(const ToolLaunch& launch) {
    const QString command = launch.command.trimmed();
    if (command.isEmpty()) {
        return false;
    }
    const QFileInfo file(command);
    // An existing file without the execute permission is opened as a document; anything else,
    // including a bare program name, goes to QProcess.
    if (file.isFile() && !file.isExecutable()) {
        return wedm::OpenDocument(file.absoluteFilePath());
    }
    return QProcess::startDetached(command, launch.arguments, launch.folder);
}

}  // namespace jq
