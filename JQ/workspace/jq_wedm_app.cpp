#include "JQ/workspace/jq_wedm_app.h"

#include <QStringList>

#include "JQ/workspace/engine/command_line.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/commands/special_curve_commands.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/snapping.h"
#include "JQ/workspace/engine/zoom.h"
#include "JQ/workspace/fee_command_hooks.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "Tessik/ado_database.h"
#include "platform/folders.h"

namespace jq {

CAdoDatabase& TheDatabase() {
    static CAdoDatabase database;
    return database;
}

void RegisterWorkspaceCommands(CommandRegistry& registry, CSysSettings& settings,
                               CProfileHost& profile) {
    RatioZoomHooks hooks;
    // The ratio zoom reads "=" and "//" through whichever pane is the program's.
    hooks.allowEquals = [&settings](bool allowed) {
        if (settings.talkPane != nullptr) {
            settings.talkPane->equalsAllowed = allowed ? 1 : 0;
        }
    };
    hooks.equalsTyped = [&settings] {
        return settings.talkPane != nullptr && settings.talkPane->equalsTyped != 0;
    };
    hooks.profile = &profile;
    RegisterZoomCommands(registry, hooks);
    RegisterSnapCommands(registry);
    RegisterWireCutCommands(registry);
    RegisterSpecialCurveCommands(registry, SpecialCurveServices{nullptr, &profile});
    RegisterProgramFeeCommands(registry, profile);
}

std::u16string CommandLineOf(const QStringList& arguments) {
    return arguments.mid(1).join(u' ').toStdU16String();
}

CJQWedmApp::CJQWedmApp(std::u16string commandLine_) : commandLine(std::move(commandLine_)) {}

CJQWedmApp::~CJQWedmApp() = default;

bool CJQWedmApp::InitInstance() {
    // Without the database the record keeps its start values and the
    // program runs on them.
    const std::u16string programFolder = wedm::ProgramFolder().u16string() + u'/';
    const std::u16string databasePath = wedm::DataFilePath("info.mdb").u16string();
    settingsOpened = settings.Open(TheDatabase(), printInfo, programFolder, databasePath);

    // The registry is the process's: its commands join it once.
    static const bool registered = [this] {
        RegisterWorkspaceCommands(CommandRegistry::Global(), settings, profile_);
        return true;
    }();
    (void)registered;
    mainFrame_ = std::make_unique<CMainFrame>(settings, notifier_, profile_);
    mainFrame_->show();
    mainFrame_->View().OnInitialUpdate(profile_, commandLine);
    return true;
}

int CJQWedmApp::ExitInstance() {
    return 0;
}

void CJQWedmApp::OpenDocumentFile(const QString& path) {
    if (mainFrame_ != nullptr) {
        mainFrame_->View().OpenDrawingFile(path);
    }
}

}  // namespace jq
