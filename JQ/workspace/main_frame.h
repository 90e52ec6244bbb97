#pragma once
// The main window: menu bar and toolbars built from the command registry,
// the status bar, the command-line pane, the view, and the prompt to save a
// modified drawing when the window closes.

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>

#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/external_tools.h"
#include "JQ/workspace/lock_keys.h"
#include "wedm/notifier.h"

class CProfileHost;
class QLabel;
class QMenu;
class QComboBox;
class QDockWidget;
class QProgressBar;

namespace jq {

class CJQMenuPane;
class CJQTalkPaneWidget;
class CLayer;
class CJQWedmDoc;
class CJQWedmViewWidget;
class CSysSettings;

class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    // The window title after the document's title.
    static constexpr char16_t kAppTitle[] = u"JQ线切割编程系统";

    CMainFrame(CSysSettings& settings, wedm::Notifier& notifier, CProfileHost& profile,
               CommandRegistry& registry = CommandRegistry::Global(), QWidget* parent = nullptr);
    ~CMainFrame() override;

    CJQWedmViewWidget& View() { return *view_; }
    CJQTalkPaneWidget& TalkPane() { return *talkPane_; }
    CJQWedmDoc& Document() { return *document_; }
    CJQMenuPane& MenuPane() { return *menuPane_; }
    // The external tools of the Tools menu.
    ToolList& Tools() { return tools_; }
    // The action of a command id in the menus and toolbars; null when none.
    QAction* Action(std::int32_t id) const;

    // The running interactive command, as the view reports it.
    std::int32_t runningCommand = 0;

    // Shows or hides the status bar (printing shows it while a job runs).
    void ShowStatusPane(bool shown);
    // Progress of a long operation; hidden when it is done.
    void ShowProgress(long long done, long long total);

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Key presses anywhere in the program update the lock-key indicators.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // No file job of the file dialog runs any more, or the operator chose to quit anyway.
    bool FileJobsEnded();
    void BuildMenuBar();
    void BuildToolBars();
    void BuildStatusBar();
    QAction* ActionFor(std::int32_t id);
    void RunCommand(std::int32_t id);
    void OnActiveCommand(int id, int running);
    void UpdateEditMenu();
    // A character typed with no command running goes to the screen menu.
    void OnMenuKey(char16_t character);
    // The check marks of the toggles follow the view's state.
    void UpdateToggles();
    // The layer selector follows the drawing's layers (change 0 added, 1 added
    // and current, 2 removed, anything else: read them all again).
    void OnLayerListChanged(CLayer* layer, int change);
    // The help file of the program folder with the desktop's viewer.
    void OnHelpTopics();
    // The support page whose address the profile keeps.
    void OnSupportPage();
    // The settings dialog, then the view is refreshed.
    void OnSystemSettings();
    // The look of the window and its panes that the settings' "界面风格" names.
    void ApplyVisualStyle();
    void FillRecentFiles(QMenu* menu);
    // The external tools after the Tools menu's own items.
    void FillToolsMenu(QMenu* menu);
    void RunTool(std::int32_t id);

    CSysSettings& settings_;
    wedm::Notifier& notifier_;
    CProfileHost& profile_;
    CommandRegistry& registry_;
    CJQWedmDoc* document_ = nullptr;
    CJQTalkPaneWidget* talkPane_ = nullptr;
    CJQWedmViewWidget* view_ = nullptr;
    CJQMenuPane* menuPane_ = nullptr;
    QDockWidget* menuDock_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    ToolList tools_;
    std::vector<QAction*> toolActions_;
    QComboBox* layerSelector_ = nullptr;
    QProgressBar* progress_ = nullptr;
    LockKeys lockKeys_;
    const QEvent* lastKeyEvent_ = nullptr;
    QPointer<QWidget> lastKeyReceiver_;
    QLabel* lockLabels_[3] = {};
    std::map<std::int32_t, std::function<void()>> frameHandlers_;
    std::map<std::int32_t, QAction*> actions_;
    bool destroyed_ = false;
};

}  // namespace jq
