#pragma once
// A main frame on the program's registry with scripted message boxes and a
// scripted file dialog, on a drawing of its own.

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <deque>
#include <memory>
#include <vector>

#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "platform/qt/profile_store.h"
#include "platform/testing/scripted_notifier.h"

namespace jq::testing {

class FrameFixture : public ::testing::Test {
  protected:
    struct DialogCall {
        int mode;
        QString proposed;
    };

    void SetUp() override {
        TestApp();
        folder = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        frame = std::make_unique<CMainFrame>(settings, notifier, profile);
        frame->show();
        frame->View().OnInitialUpdate(profile, u"");
        frame->View().SetFileDialogRunner(
            [this](int mode, const QString&, const QString&, QString& path, int& chosenFilter) {
                chosenFilter = dialogFilter;
                dialogCalls.push_back({mode, path});
                if (dialogAnswers.empty() || dialogAnswers.front().isEmpty()) {
                    if (!dialogAnswers.empty()) {
                        dialogAnswers.pop_front();
                    }
                    return false;
                }
                path = dialogAnswers.front();
                dialogAnswers.pop_front();
                return true;
            });
    }

    CJQWedmView& View() { return frame->View().View(); }

    // The menu of the menu bar that holds the command's action; null for none.
    QMenu* MenuHolding(std::int32_t id) {
        for (QAction* menu : frame->menuBar()->actions()) {
            if (menu->menu() != nullptr && menu->menu()->actions().contains(frame->Action(id))) {
                return menu->menu();
            }
        }
        return nullptr;
    }

    // Lines drawn as an operator would, which marks the drawing modified.
    void DrawLines(int count) {
        for (int i = 0; i < count; ++i) {
            NewLine(View().editStep, 40.0, 5.0 * i, View().currentLayer->lines, 0.0, 5.0 * i);
            View().CommitEditStep();
        }
    }

    CSysSettings settings;
    wedm::ScriptedNotifier notifier;
    wedm::ProfileStore profile{"JQ"};
    std::unique_ptr<CMainFrame> frame;
    std::filesystem::path folder;
    // Chosen paths of the next file dialogs; an empty one cancels.
    std::deque<QString> dialogAnswers;
    std::vector<DialogCall> dialogCalls;
    // The filter the next dialogs report as chosen.
    int dialogFilter = 0;
};

}  // namespace jq::testing
