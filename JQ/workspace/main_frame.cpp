/*
 * Builds and runs the main window. It creates the document, talk pane, drawing view and docked
 * screen-menu pane, registers its own commands in the shared registry, and builds menus and
 * toolbars whose actions take their texts and keys from that registry. Actions and the pane call
 * RunCommand, which looks in frameHandlers_ first and otherwise passes the id to the view; the
 * view hands frame commands back through its FrameCommand signal to the same handlers. The view's
 * signals drive the layer selector, status text, progress bar and the pressed state of running
 * commands, and an application-wide event filter reads key presses for the lock indicators.
 * Closing asks to save and waits for file jobs before the view is shut down.
 */
#include "JQ/workspace/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <array>

#include "JQ/code/ui/code_view.h"
#include "JQ/code/ui/system_setting.h"
#include "JQ/model/layer.h"
#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/command_icons.h"
#include "JQ/workspace/dorvel_file_dialog.h"
#include "JQ/workspace/frame_style.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/layer_dialogs.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/screen_menu_pane.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tool_dialog.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "platform/qt/help_file.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/url_opener.h"
#include "wedm/calvex.h"

namespace jq {

namespace {

// Asked in closeEvent with Yes, No and Cancel whenever the settings mark the drawing modified.
constexpr char16_t kSaveQuestion[] = u"文件未保存，要现在保存吗？";
// The help file beside the program, opened with the desktop's viewer.
constexpr char kHelpFile[] = "JQ.chm";
// Used when the profile holds no Settings/SupportPage entry; OnSupportPage still checks the value
// before opening it.
constexpr char16_t kSupportDefault[] = u"http://www.trevan.cn/support/";
// The screen menu's first command, started at once when the settings ask.
constexpr std::int32_t kFirstScreenMenuCommand = 29605;

// Commands whose button is checked while they run.
constexpr std::array<std::int32_t, 13> kCheckedWhileRunning = {
    33050, 29700, 32731, 32730, 32808, 32809, 32818, 32810, 32815, 32701, 32882, 32883, 29680};

using wedm::Q;

// The frame's own commands join the registry, which gives every menu text and
// accelerator; choosing one through the view hands it back to the frame.
void RegisterFrameCommands(CommandRegistry& registry) {
    // An empty key gives the command no shortcut, because ShortcutsOf skips empty parts.
    const struct {
        std::int32_t id;
        const char16_t* text;
        const char16_t* key;
    } commands[] = {
        {frame_command::kFileNew, u"新建(&N)", u"Ctrl+N"},
        {frame_command::kFileOpen, u"打开(&O)...", u"Ctrl+O"},
        {frame_command::kFileMerge, u"并入文件...", u""},
        {frame_command::kFileSave, u"保存(&S)", u"Ctrl+S"},
        {frame_command::kFileSaveAs, u"另存为(&A)...", u""},
        {frame_command::kAppExit, u"退出(&X)", u""},
        {frame_command::kSettings, u"系统设置...", u""},
        {frame_command::kShowCode, u"查看代码", u""},
        {frame_command::kExternalTools, u"整理外部工具...", u""},
        {frame_command::kHelpTopics, u"帮助主题(&H)", u""},
        {frame_command::kSupportPage, u"技术支持站点", u""},
        {frame_command::kAppAbout, u"关于 JQ(&A)...", u""},
        {frame_command::kMenuPane, u"右手菜单栏", u""},
    };
    // Each handler captures its own id by value, so every registered command hands back its own
    // number.
    const auto handBack = [](std::int32_t id) {
        return HandlerOf([id](CJQWedmView& view) { view.ui.RunFrameCommand(id); });
    };
    for (const auto& command : commands) {
        registry.Register({command.id, command.text, command.key, "", CommandKind::kImmediate,
                           handBack(command.id)});
    }
    // The screen menu's sub-menus, named as its buttons name them.
    for (const screen_menu::FixedButton& button : screen_menu::FixedButtons()) {
        // Only buttons that open a sub-menu are registered; the others get no entry here.
        if (screen_menu::FindSubMenu(button.id) != nullptr) {
            registry.Register({button.id, std::u16string(button.caption), u"", "",
                               CommandKind::kImmediate, handBack(button.id)});
        }
    }
}

// Splits on ';' and trims each part; "Ctrl+N; Ctrl+Shift+N" gives two sequences, and an empty
// string gives none.
QList<QKeySequence> ShortcutsOf(const QString& keys) {
    QList<QKeySequence> shortcuts;
    for (const QString& key : keys.split(u';', Qt::SkipEmptyParts)) {
        shortcuts.append(QKeySequence::fromString(key.trimmed(), QKeySequence::PortableText));
    }
    return shortcuts;
}

}  // namespace

// Order matters here. The frame commands are registered before the menu dock reads the kMenuPane
// entry and before any action is built. The talk pane exists before the view takes its input.
// frameHandlers_ is filled before ActionFor uses it to decide whether an action is enabled.
CMainFrame::CMainFrame(CSysSettings& settings, wedm::Notifier& notifier, CProfileHost& profile,
                       CommandRegistry& registry, QWidget* parent)
    : QMainWindow(parent),
      settings_(settings),
      notifier_(notifier),
      profile_(profile),
      registry_(registry) {
    setObjectName(QStringLiteral("mainFrame"));
    RegisterFrameCommands(registry_);
    document_ = new CJQWedmDoc(&profile_, this);
    talkPane_ = new CJQTalkPaneWidget(settings_, notifier_, this);
    view_ = new CJQWedmViewWidget(settings_, notifier_, talkPane_->Input(), *document_, registry_,
                                  this);
    // The talk pane repaints the drawing through the view widget built just above.
    talkPane_->SetRepaintView([this] { view_->Repaint(); });
    // The settings keep a pointer to the pane that the talk pane widget holds, valid while that
    // widget lives.
    settings_.talkPane = &talkPane_->Pane();
    setCentralWidget(view_);

    // RunCommand and the view's FrameCommand both look ids up here first.
    frameHandlers_ = {
        {frame_command::kFileNew, [this] { view_->OnFileNew(); }},
        {frame_command::kFileOpen, [this] { view_->OnFileOpen(); }},
        {frame_command::kFileMerge, [this] { view_->OnFileMerge(); }},
        {frame_command::kFileSave, [this] { view_->OnFileSave(); }},
        {frame_command::kFileSaveAs, [this] { view_->OnFileSaveAs(); }},
        {frame_command::kAppExit, [this] { close(); }},
        {frame_command::kSettings, [this] { OnSystemSettings(); }},
        {frame_command::kAppAbout, [] { AboutDlgShow(0, 0, 0, 0); }},
        {frame_command::kHelpTopics, [this] { OnHelpTopics(); }},
        {frame_command::kSupportPage, [this] { OnSupportPage(); }},
        {frame_command::kExternalTools,
         [this] {
             CDlgTool dialog(TheDatabase(), tools_, this);
             dialog.exec();
         }},
        {frame_command::kShowCode,
         [this] {
             ShowCodeView(view_->View().codeList, settings_, TheDatabase(), profile_, this);
             // The pause numbering may have changed with it.
             view_->Repaint();
         }},
    };

    // The screen menu at the right; the frame's sub-menu commands go to it.
    menuPane_ = new CJQMenuPane(registry_, settings_, runningCommand, this);
    // Gives the screen menu access to the talk pane.
    menuPane_->SetTalkPane(talkPane_);
    // The dock's title is the registered text of kMenuPane passed through PlainMenuText; this
    // needs RegisterFrameCommands to have run, because Find's result is used without a check.
    menuDock_ =
        new QDockWidget(Q(PlainMenuText(registry_.Find(frame_command::kMenuPane)->text)), this);
    menuDock_->setObjectName(QStringLiteral("screenMenuDock"));
    menuDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    menuDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    menuDock_->setWidget(menuPane_);
    addDockWidget(Qt::RightDockWidgetArea, menuDock_);
    // Commands from the screen menu take the same route as menu and toolbar actions.
    connect(menuPane_, &CJQMenuPane::Command, this, [this](int id) { RunCommand(id); });
    for (const screen_menu::SubMenu& menu : screen_menu::SubMenus()) {
        // emplace keeps any handler already stored for the same id. Each sub-menu handler shows
        // the dock before opening the sub-menu in it.
        frameHandlers_.emplace(menu.command, [this, id = menu.command] {
            menuDock_->show();
            menuPane_->OnCommand(id);
        });
    }
    frameHandlers_.emplace(frame_command::kMenuPane,
                           [this] { menuDock_->setVisible(!menuDock_->isVisible()); });

    // Loaded before the menus; the tools menu and the tools dialog both work on tools_.
    tools_ = LoadTools(TheDatabase());
    BuildMenuBar();
    BuildToolBars();
    // The toggles' states and texts, once every action exists.
    UpdateToggles();
    BuildStatusBar();
    // Checked to match the dock, which starts shown. visibilityChanged then keeps the check right
    // when the dock is closed with its own button.
    if (QAction* paneShown = Action(frame_command::kMenuPane)) {
        paneShown->setCheckable(true);
        paneShown->setChecked(true);
        connect(menuDock_, &QDockWidget::visibilityChanged, paneShown, &QAction::setChecked);
    }

    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("talkPaneDock"));
    // An empty widget as the title bar hides the title. With no features, the talk pane cannot be
    // moved, floated or closed.
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setWidget(talkPane_);
    addDockWidget(Qt::BottomDockWidgetArea, dock);

    connect(view_, &CJQWedmViewWidget::CommandActivity, this, &CMainFrame::OnActiveCommand);
    // Ids with no frame handler are ignored.
    connect(view_, &CJQWedmViewWidget::FrameCommand, this, [this](int id) {
        if (const auto handler = frameHandlers_.find(id); handler != frameHandlers_.end()) {
            handler->second();
        }
    });
    connect(view_, &CJQWedmViewWidget::LayerListChange, this, &CMainFrame::OnLayerListChanged);
    connect(view_, &CJQWedmViewWidget::CharacterForwarded, this, &CMainFrame::OnMenuKey);
    connect(view_, &CJQWedmViewWidget::StatusText, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    connect(view_, &CJQWedmViewWidget::Progress, this, &CMainFrame::ShowProgress);
    connect(document_, &CJQWedmDoc::TitleChanged, this, [this](const QString& title) {
        setWindowTitle(title + QStringLiteral(" - ") + Q(kAppTitle));
    });
    setWindowTitle(QStringLiteral("无标题 - ") + Q(kAppTitle));

    ApplyVisualStyle();
    // The screen menu's first command exists only once its family is registered.
    if (settings_.rm1 != 0 && registry_.Find(kFirstScreenMenuCommand) != nullptr) {
        QTimer::singleShot(0, this, [this] { RunCommand(kFirstScreenMenuCommand); });
    }
    resize(1024, 720);
}

CMainFrame::~CMainFrame() = default;

// Lookup only: returns null for an id whose action has not been built.
QAction* CMainFrame::Action(std::int32_t id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

// Builds each action once and caches it in actions_, so a command on both a menu and a toolbar
// shares one action and one checked state.
QAction* CMainFrame::ActionFor(std::int32_t id) {
    if (QAction* made = Action(id)) {
        return made;
    }
    // Texts and keys of commands come from the registry; the layout only
    // captions commands not built yet.
    const CommandInfo* entry = registry_.Find(id);
    auto* action =
        new QAction(Q(entry != nullptr ? std::u16string_view(entry->text) : LayoutText(id)), this);
    action->setObjectName(QString::number(id));
    // Toolbars show the picture with the text as its tooltip; menus show both.
    action->setIcon(CommandIcon(id));
    if (entry != nullptr) {
        action->setShortcuts(ShortcutsOf(Q(entry->key)));
    }
    // A command that is not built yet stays visible but cannot be chosen.
    action->setEnabled(entry != nullptr || frameHandlers_.contains(id));
    // Checkable if the command is pressed while it runs, or if its registry entry reports a
    // checked state.
    if (std::find(kCheckedWhileRunning.begin(), kCheckedWhileRunning.end(), id) !=
            kCheckedWhileRunning.end() ||
        (entry != nullptr && entry->checked)) {
        action->setCheckable(true);
    }
    // Qt has already flipped a checkable action before triggered fires, so the check is first
    // reset to whether this command is the running one. After the run, OnActiveCommand and
    // UpdateToggles set the real state.
    connect(action, &QAction::triggered, this, [this, id, action] {
        if (action->isCheckable()) {
            action->setChecked(runningCommand == id);
        }
        RunCommand(id);
        UpdateToggles();
    });
    actions_.emplace(id, action);
    return action;
}

// Goes over built actions only. Each registry entry may supply a checked predicate and a current
// text, both read from the view.
void CMainFrame::UpdateToggles() {
    for (const auto& [id, action] : actions_) {
        const CommandInfo* entry = registry_.Find(id);
        if (entry != nullptr && entry->checked) {
            action->setChecked(entry->checked(view_->View()));
        }
        if (entry != nullptr && entry->currentText) {
            action->setText(Q(entry->currentText(view_->View())));
        }
    }
}

// Frame handlers come first, even when the id also has a disabled action. A disabled action then
// blocks the view. Ids with no registry entry do nothing. Focus returns to the view so keys go on
// reaching the drawing.
void CMainFrame::RunCommand(std::int32_t id) {
    if (const auto handler = frameHandlers_.find(id); handler != frameHandlers_.end()) {
        handler->second();
        return;
    }
    if (const QAction* action = Action(id); action != nullptr && !action->isEnabled()) {
        return;
    }
    if (registry_.Find(id) != nullptr) {
        view_->View().OnCommand(id);
        view_->setFocus();
    }
}

void CMainFrame::OnSystemSettings() {
    // The style is kept so the palette is rebuilt only when the dialog changed it.
    const std::int32_t style = settings_.hd;
    if (RunSystemSettingsDialog(settings_, TheDatabase(), notifier_, this) == QDialog::Accepted &&
        settings_.hd != style) {
        ApplyVisualStyle();
    }
    // Refreshes the view after the dialog whether it was accepted or cancelled.
    view_->View().OnCommand(command_id::kRefresh);
}

void CMainFrame::ApplyVisualStyle() {
    // The window's children take the colours; dialogs, being windows of their
    // own, keep the desktop's. The menus and the docked panes, windows too
    // when they pop up or float, go with the frame.
    const QPalette colours = FramePalette(settings_.hd);
    setPalette(colours);
    // Menus, docks and toolbars get palettes of their own because they can show as separate
    // windows; toolbars take ToolBarPalette instead.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->setPalette(colours);
    }
    for (QDockWidget* dock : findChildren<QDockWidget*>()) {
        dock->setPalette(colours);
    }
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        bar->setPalette(ToolBarPalette(settings_.hd));
    }
}

void CMainFrame::OnHelpTopics() {
    wedm::OpenHelpFile(kHelpFile, notifier_);
}

void CMainFrame::OnSupportPage() {
    // Zero-filled, so the text read into it ends in a terminator for fromUtf16.
    char16_t address[1024] = {};
    profile_.GetProfileString(u"Settings", u"SupportPage", kSupportDefault, address, 1024);
    const QString text = QString::fromUtf16(address);
    // Only a web address is handed to the desktop.
    if (!wedm::OpenWebAddress(text)) {
        notifier_.Show(u"技术支持站点的地址无效：" + text.toStdU16String(),
                       wedm::kMbIconExclamation);
    }
}

// In each layout item, id 0 adds a separator and kRecentFiles adds a sub-menu filled on demand.
// Any other id needs a text or a registry entry; an item with neither is left out.
void CMainFrame::BuildMenuBar() {
    for (const MenuDefinition& definition : MenuBarLayout()) {
        QMenu* menu = menuBar()->addMenu(Q(definition.title));
        for (const MenuItem& item : definition.items) {
            if (item.id == 0) {
                menu->addSeparator();
            } else if (item.id == frame_command::kRecentFiles) {
                recentMenu_ = menu->addMenu(Q(item.text));
                recentMenu_->setObjectName(QStringLiteral("recentFiles"));
                // Filled as it opens and as the menu that holds it opens, so that it stands
                // enabled once the list has files, those another run opened meanwhile too.
                for (QMenu* opened : {menu, recentMenu_}) {
                    connect(opened, &QMenu::aboutToShow, this,
                            [this] { FillRecentFiles(recentMenu_); });
                }
            } else if (!item.text.empty() || registry_.Find(item.id) != nullptr) {
                menu->addAction(ActionFor(item.id));
            }
        }
        // The menu whose first item is the external-tools command is refilled with the tool list
        // each time it opens.
        if (definition.items.front().id == frame_command::kExternalTools) {
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillToolsMenu(menu); });
        }
        // The menu that starts with Undo updates its repeat entry each time it opens.
        if (definition.items.front().id == command_id::kUndo) {
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateEditMenu);
        }
        // Every menu refreshes checked states and texts as it opens.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateToggles);
    }
}

void CMainFrame::FillRecentFiles(QMenu* menu) {
    document_->RefreshRecentFiles();
    menu->clear();
    int number = 1;
    for (const QString& path : document_->RecentFiles()) {
        // The leading & makes the number a mnemonic: "&1 path", "&2 path" and so on.
        QAction* entry = menu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(path));
        // The path is captured by value, so each entry opens its own file even after the list
        // changes.
        connect(entry, &QAction::triggered, this, [this, path] { view_->OpenDrawingFile(path); });
    }
    // An empty list leaves the sub-menu disabled.
    menu->setEnabled(!document_->RecentFiles().isEmpty());
}

void CMainFrame::FillToolsMenu(QMenu* menu) {
    // Removes only the entries the previous opening added; the menu's fixed items stay.
    for (QAction* old : toolActions_) {
        menu->removeAction(old);
        old->deleteLater();
    }
    toolActions_.clear();
    // AssignToolIds supplies the command ids that RunTool later matches.
    for (CGrandTool* tool : AssignToolIds(tools_)) {
        QAction* entry = menu->addAction(QString::fromStdU16String(tool->title));
        entry->setObjectName(QString::number(tool->commandId));
        connect(entry, &QAction::triggered, this, [this, id = tool->commandId] { RunTool(id); });
        toolActions_.push_back(entry);
    }
}

void CMainFrame::RunTool(std::int32_t id) {
    for (const auto& tool : tools_) {
        // The first tool that is not deleted and has the id is used. An empty result from
        // PrepareToolLaunch skips the launch.
        if (!tool->deleted && tool->commandId == id) {
            if (const auto launch = PrepareToolLaunch(*tool, settings_.codeFileName,
                                                      settings_.programFolder, notifier_)) {
                LaunchTool(*launch);
            }
            return;
        }
    }
}

void CMainFrame::UpdateEditMenu() {
    QAction* repeat = Action(command_id::kRepeatLastCommand);
    if (repeat == nullptr) {
        return;
    }
    bool enabled = false;
    const QString text = Q(view_->View().RepeatLastCommandText(enabled));
    // Keeps the text before the first tab, so "A\tB" becomes "A".
    repeat->setText(text.section(u'\t', 0, 0));
    repeat->setEnabled(enabled);
}

void CMainFrame::BuildToolBars() {
    struct Bar {
        const char16_t* title;
        std::span<const std::int32_t> ids;
        Qt::ToolBarArea area;
    };
    // Each bar is listed with its title, its command ids and the area it starts in.
    const std::array<Bar, 2> bars = {{
        {u"第一工具栏", MainToolBarLayout(), Qt::TopToolBarArea},
        {u"第二工具栏", SecondToolBarLayout(), Qt::LeftToolBarArea},
    }};
    for (const Bar& bar : bars) {
        QToolBar* toolBar = new QToolBar(Q(bar.title), this);
        // The title doubles as the object name.
        toolBar->setObjectName(Q(bar.title));
        toolBar->setIconSize(QSize(20, 20));
        for (const std::int32_t id : bar.ids) {
            if (id == 0) {
                toolBar->addSeparator();
            } else if (id == frame_command::kLayerSelector) {
                // The drawing's layers, as the view reports their changes.
                layerSelector_ = new QComboBox(toolBar);
                layerSelector_->setObjectName(QString::number(id));
                layerSelector_->setFixedWidth(200);
                layerSelector_->setIconSize(QSize(80, 16));
                // activated fires only on the user's choice, so the setCurrentIndex calls in
                // OnLayerListChanged do not set the view's layer again.
                connect(layerSelector_, &QComboBox::activated, this, [this](int index) {
                    // Item data holds the CLayer pointer stored when the item was added.
                    view_->View().SetCurrentLayer(layerSelector_->itemData(index).value<CLayer*>());
                    view_->setFocus();
                });
                toolBar->addWidget(layerSelector_);
            } else {
                toolBar->addAction(ActionFor(id));
            }
        }
        addToolBar(bar.area, toolBar);
    }
}

void CMainFrame::OnMenuKey(char16_t character) {
    menuPane_->OnMenuKey(character);
}

// Change 0 and change 1 add the layer if it is not listed yet. Change 1 then selects it; change 0
// selects row 0 only when it just added the layer. Change 2 removes the layer's row. Any other
// change rebuilds the list from the view.
void CMainFrame::OnLayerListChanged(CLayer* layer, int change) {
    if (layerSelector_ == nullptr) {
        return;
    }
    // The drawing owns its layers: the selector only lists them.
    const int found = layerSelector_->findData(QVariant::fromValue(layer));
    switch (change) {
        case 0:
        case 1:
            if (layer == nullptr) {
                break;
            }
            if (found < 0) {
                layerSelector_->addItem(LayerIcon(*layer), Q(layer->name),
                                        QVariant::fromValue(layer));
            }
            // An imported layer leaves the view's current layer alone.
            if (change == 1) {
                layerSelector_->setCurrentIndex(
                    layerSelector_->findData(QVariant::fromValue(layer)));
            } else if (found < 0) {
                layerSelector_->setCurrentIndex(0);
            }
            break;
        case 2:
            if (found >= 0) {
                layerSelector_->removeItem(found);
            }
            break;
        default:
            // A new drawing, the layer-control dialog or another change of many
            // layers: read them all again.
            layerSelector_->clear();
            // Unlisted layers are left out, as in the layer-control dialog.
            for (const auto& each : view_->View().layers) {
                if (each->unlisted == 0) {
                    layerSelector_->addItem(LayerIcon(*each), Q(each->name),
                                            QVariant::fromValue(each.get()));
                }
            }
            // If the current layer is not listed, findData returns -1 and the combo shows no
            // selection.
            layerSelector_->setCurrentIndex(
                layerSelector_->findData(QVariant::fromValue(view_->View().currentLayer)));
            break;
    }
}

void CMainFrame::BuildStatusBar() {
    progress_ = new QProgressBar(statusBar());
    progress_->setObjectName(QStringLiteral("progress"));
    // The range is per mille; ShowProgress scales done/total onto it.
    progress_->setRange(0, 1000);
    progress_->setMaximumWidth(200);
    progress_->hide();
    statusBar()->addPermanentWidget(progress_);
    // Shown enabled while the lock is on.
    const char* indicators[] = {"CAP", "NUM", "SCRL"};
    // The labels are stored in the order caps, num, scroll, which eventFilter relies on.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(indicators[i]), statusBar());
        label->setObjectName(QString::fromLatin1(indicators[i]));
        label->setEnabled(false);
        statusBar()->addPermanentWidget(label);
        lockLabels_[i] = label;
    }
    // Filtering the whole application sees key presses before any widget of this window handles
    // them.
    qApp->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Every event, key press or not, goes on to the base filter, so the lock tracking never
    // consumes a key.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return QMainWindow::eventFilter(watched, event);
    }
    auto* widget = static_cast<QWidget*>(watched);
    // A key press that its receiver ignored comes here again for each parent:
    // it is read once, at its first receiver.
    const bool passedUp = event == lastKeyEvent_ && lastKeyReceiver_ != nullptr &&
                          widget != lastKeyReceiver_ && widget->isAncestorOf(lastKeyReceiver_);
    lastKeyEvent_ = event;
    lastKeyReceiver_ = widget;
    // Keys sent to dialogs or other top-level windows are not read.
    if (!passedUp && widget->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        ObserveKey(lockKeys_, key->key(), key->modifiers(), key->text());
        lockLabels_[0]->setEnabled(lockKeys_.caps);
        lockLabels_[1]->setEnabled(lockKeys_.num);
        lockLabels_[2]->setEnabled(lockKeys_.scroll);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::ShowProgress(long long done, long long total) {
    // Hidden when total is 0 or less, or once done reaches total. Otherwise done=3 and total=7
    // give 3000/7 = 428.
    const bool running = total > 0 && done < total;
    progress_->setVisible(running);
    if (running) {
        progress_->setValue(static_cast<int>(done * 1000 / total));
    }
}

void CMainFrame::ShowStatusPane(bool shown) {
    statusBar()->setVisible(shown);
}

// running nonzero makes id the running command. A stop clears it only when it names that same
// command: with 32731 running, a stop for 29700 leaves 32731 in place.
void CMainFrame::OnActiveCommand(int id, int running) {
    if (running != 0) {
        runningCommand = id;
    } else if (runningCommand == id) {
        runningCommand = 0;
    }
    // Each button in the list is checked only while its own command runs.
    for (const std::int32_t checked : kCheckedWhileRunning) {
        if (QAction* action = Action(checked)) {
            action->setChecked(runningCommand == checked);
        }
    }
    // The running command's button is drawn pressed.
    menuPane_->update();
    // Every child of the pane is repainted, because the pane's buttons draw their pressed state
    // from runningCommand.
    for (QWidget* button : menuPane_->findChildren<QWidget*>()) {
        button->update();
    }
}

bool CMainFrame::FileJobsEnded() {
    if (!DorvelFileJobsRunning()) {
        return true;
    }
    // A copy cut short by the program's end would leave the file half there: the program
    // waits for the job, answering meanwhile. A drive that stopped answering may hold it for
    // good; the operator may then quit anyway, or stay.
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    QStringLiteral("文件正在复制、移动或删除，请稍候。完成后程序将自动退出。"),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("FileJobsWait"));
    box.setInformativeText(QStringLiteral("立即退出会中断正在进行的操作。"));
    // Choosing this button lets the program end while the job is still running.
    QPushButton* now = box.addButton(QStringLiteral("立即退出"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    bool ended = false;
    // Polls every 100 ms while exec() runs. When the jobs end, the box closes itself as Accepted.
    QTimer poll;
    connect(&poll, &QTimer::timeout, &box, [&box, &ended] {
        if (!DorvelFileJobsRunning()) {
            ended = true;
            box.done(QDialog::Accepted);
        }
    });
    poll.start(100);
    box.exec();
    // Returns true if the jobs ended or the operator chose to quit now. Cancel or closing the box
    // returns false.
    return ended || box.clickedButton() == now;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Asked only when the settings mark the drawing modified. No goes on to close without saving.
    if (settings_.modified != 0) {
        switch (notifier_.Show(kSaveQuestion, wedm::kMbYesNoCancel | wedm::kMbIconExclamation)) {
            case wedm::kIdYes:
                // Only a drawing that was saved may go away with the window.
                if (!view_->OnFileSave()) {
                    event->ignore();
                    return;
                }
                break;
            case wedm::kIdCancel:
                event->ignore();
                return;
            default:
                break;
        }
    }
    // The window also stays open while file jobs run and the operator does not choose to quit.
    if (!FileJobsEnded()) {
        event->ignore();
        return;
    }
    // destroyed_ makes sure OnDestroy runs once, even if more than one close event is accepted.
    if (!destroyed_) {
        view_->OnDestroy(profile_);
        destroyed_ = true;
    }
    event->accept();
}

}  // namespace jq
