#pragma once
// Test stand-in for the workspace: installs itself for its lifetime, lets a
// test set every state the model reads and records what the model reports.

#include <string>
#include <utility>
#include <vector>

#include "JQ/model/workspace_services.h"

namespace jq::testing {

class FakeWorkspace : public PlainWorkspaceServices {
  public:
    FakeWorkspace() : previous_(InstallWorkspace(this)) {}
    ~FakeWorkspace() override { InstallWorkspace(previous_); }
    FakeWorkspace(const FakeWorkspace&) = delete;
    FakeWorkspace& operator=(const FakeWorkspace&) = delete;

    void SetMessageLine(std::u16string_view text) override {
        PlainWorkspaceServices::SetMessageLine(text);
        messageLines.emplace_back(text);
    }
    void ShowProgress(long long done, long long total) override {
        progress.emplace_back(done, total);
    }
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t type) override {
        shownMessages.emplace_back(text, type);
        return 0;
    }
    void LayerListChanged(CLayer* layer, int change) override {
        layerListChanges.push_back({layer, change});
    }

    struct LayerListChange {
        CLayer* layer;
        int change;
    };
    std::vector<std::u16string> messageLines;
    std::vector<std::pair<std::u16string, std::int32_t>> shownMessages;
    std::vector<std::pair<long long, long long>> progress;
    std::vector<LayerListChange> layerListChanges;

  private:
    WorkspaceServices* previous_;
};

}  // namespace jq::testing
