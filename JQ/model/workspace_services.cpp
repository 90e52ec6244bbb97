#include "JQ/model/workspace_services.h"

#include <atomic>
#include <utility>

namespace jq {

namespace {

PlainWorkspaceServices& BuiltIn() {
    static PlainWorkspaceServices services;
    return services;
}

// Read by threads that read a drawing while the window that installs its services is built.
std::atomic<WorkspaceServices*> installed{nullptr};
thread_local WorkspaceServices* threadOwn = nullptr;

}  // namespace

WorkspaceServices& Workspace() {
    if (threadOwn != nullptr) {
        return *threadOwn;
    }
    WorkspaceServices* services = installed.load(std::memory_order_acquire);
    return services != nullptr ? *services : BuiltIn();
}

WorkspaceServices* InstallWorkspace(WorkspaceServices* services) {
    return installed.exchange(services, std::memory_order_acq_rel);
}

WorkspaceServices* InstallThreadWorkspace(WorkspaceServices* services) {
    return std::exchange(threadOwn, services);
}

}  // namespace jq
