#pragma once
// The screen menu docked at the right of the main frame: sixteen fixed
// buttons, the buttons of the sub-menu shown, scroll arrows and one-key
// shortcuts. A click either runs a command (the `Command` signal, which the
// main frame runs as a menu choice) or switches the sub-menu here.

#include <QAbstractButton>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "JQ/workspace/screen_menu_layout.h"

namespace jq {

class CJQMenuPane;
class CJQTalkPaneWidget;
class CommandRegistry;
class CSysSettings;

class CButtonEx : public QAbstractButton {
    Q_OBJECT

  public:
    // `text` is the caption, a newline, then the help text.
    CButtonEx(const QString& text, int position, std::int32_t id, CJQMenuPane& pane);

    int Position() const { return position_; }
    std::int32_t Id() const { return id_; }
    const QString& Help() const { return help_; }
    bool hover = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

  private:
    int position_;
    std::int32_t id_;
    QString help_;
    CJQMenuPane& pane_;
};

class CJQMenuPane : public QWidget {
    Q_OBJECT

  public:
    // `runningCommand` is the main frame's: 0 while no command runs.
    CJQMenuPane(const CommandRegistry& registry, const CSysSettings& settings,
                const std::int32_t& runningCommand, QWidget* parent = nullptr);

    // Help and shortcut texts go to the command-line pane once it is linked.
    void SetTalkPane(CJQTalkPaneWidget* talkPane) { talkPane_ = talkPane; }
    // The pane's own commands: the seven sub-menus and the two arrows; false
    // for other ids.
    bool OnCommand(std::int32_t id);
    // A character typed while no command runs.
    void OnMenuKey(char16_t character);
    void SetHover(int position);

    // For tests and the look: what is shown now.
    std::int32_t ShownSubMenu() const { return shown_; }
    int ScrollOffset() const { return offset_; }
    const std::vector<CButtonEx*>& Slots() const { return slots_; }
    const std::vector<CButtonEx*>& FixedButtons() const { return fixed_; }
    CButtonEx* UpArrow() const { return up_; }
    CButtonEx* DownArrow() const { return down_; }
    int HoverCode() const { return hoverCode_; }
    const std::int32_t& RunningCommand() const { return runningCommand_; }
    // Every fixed button is wide enough for its picture and caption.
    bool FixedPictures() const { return fixedPictures_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    // A command for the main window, run at once.
    void Command(int id);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void ShowSubMenu(const screen_menu::SubMenu& menu, bool autoStart);
    void LayoutButtons();
    void Clicked(const CButtonEx& button);
    // As a posted message: after the current event.
    void PostCommand(std::int32_t id);
    CButtonEx* ButtonAt(int position) const;

    const CommandRegistry& registry_;
    const CSysSettings& settings_;
    const std::int32_t& runningCommand_;
    CJQTalkPaneWidget* talkPane_ = nullptr;
    CButtonEx* up_ = nullptr;
    CButtonEx* down_ = nullptr;
    CButtonEx* title_ = nullptr;
    std::vector<CButtonEx*> slots_;
    std::vector<CButtonEx*> fixed_;
    std::int32_t shown_ = 0;
    int offset_ = 0;
    int hoverCode_ = screen_menu::kNoHover;
    bool fixedPictures_ = false;
};

}  // namespace jq
