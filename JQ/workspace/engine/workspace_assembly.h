#pragma once
// The one wiring of the workspace: the program's view widget and the engine's
// test harness both build their view here, so whatever a command needs (the
// snapper and the index the renderer fills, the key actions, the registered
// commands) is the same in the program and in its tests. What differs is only
// the user interface behind `WorkspaceUi`: the window, or a recording.

#include "JQ/workspace/engine/snapping.h"
#include "JQ/workspace/engine/wedm_view.h"

class CProfileHost;

namespace jq {

class CommandLinePane;
class CommandRegistry;
class CSysSettings;
class WorkspaceUi;

// Every command family of the workspace joins the registry. The commands reach
// the settings, the pane and the profile through the view they run in, never
// through one program's objects, so the process-wide registry may hold them.
// New command families add their registration here.
void RegisterWorkspaceCommands(CommandRegistry& registry);

class WorkspaceAssembly {
  public:
    WorkspaceAssembly(CSysSettings& settings, WorkspaceUi& ui, CommandLinePane& talkPane,
                      CommandRegistry& registry = CommandRegistry::Global());
    WorkspaceAssembly(const WorkspaceAssembly&) = delete;
    WorkspaceAssembly& operator=(const WorkspaceAssembly&) = delete;

    // The start of a shown view: the profile's values and a new drawing fitted
    // to the window, as the program's initial update does.
    void Start(CProfileHost& profile) { view.OnInitialUpdate(profile); }

    // Declared before the view, which points at it.
    SceneSnapper snapper;
    CJQWedmView view;
};

}  // namespace jq
