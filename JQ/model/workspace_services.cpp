#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

PlainWorkspaceServices& BuiltIn() {
    static PlainWorkspaceServices services;
    return services;
}

WorkspaceServices* installed = nullptr;

}  // namespace

WorkspaceServices& Workspace() {
    return installed != nullptr ? *installed : BuiltIn();
}

WorkspaceServices* InstallWorkspace(WorkspaceServices* services) {
    WorkspaceServices* previous = installed;
    installed = services;
    return previous;
}

}  // namespace jq
