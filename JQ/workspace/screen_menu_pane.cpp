/*
 * Implements the screen menu widget. CButtonEx draws each button in one of three looks (sub-menu
 * slot, fixed button or title, arrow) and reports the mouse entering to the pane. CJQMenuPane owns
 * all the buttons, rebuilds the slot buttons whenever a sub-menu is shown, and places everything
 * from screen_menu::LayoutButtons on each resize, scroll or sub-menu change. Clicks and typed keys
 * either stay in the pane (sub-menu switches and scrolling through OnCommand) or leave as the
 * Command signal. The running command id is read through a reference to the main frame's value, so
 * painting, hover text and keys follow it without any notice.
 */
#include "JQ/workspace/screen_menu_pane.h"

#include <qdrawutil.h>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/command_icons.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "platform/qt/qt_text.h"

namespace jq {

namespace {

using screen_menu::kDownArrow;
using screen_menu::kNoHover;
using screen_menu::kTitle;
using screen_menu::kUpArrow;

using wedm::Q;

QRect QtRect(const screen_menu::Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// Buttons that can carry the highlight.
bool Highlightable(int position) {
    // The title and arrows are left out, so their hover flag is never set.
    return (position >= 0 && position < screen_menu::kSlots) ||
           (position >= 100 && position <= 107) || (position >= 200 && position <= 207);
}

}  // namespace

// The text is split at the first newline. Without one, the help is empty and no tooltip is set.
// The object name carries the position, for example "screenMenu103". Mouse tracking lets the
// button see the pointer without a press.
CButtonEx::CButtonEx(const QString& text, int position, std::int32_t id, CJQMenuPane& pane)
    : QAbstractButton(&pane), position_(position), id_(id), pane_(pane) {
    const qsizetype newline = text.indexOf(u'\n');
    setText(newline < 0 ? text : text.left(newline));
    help_ = newline < 0 ? QString() : text.mid(newline + 1);
    setObjectName(QStringLiteral("screenMenu%1").arg(position));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    if (!help_.isEmpty()) {
        setToolTip(help_);
    }
}

void CButtonEx::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // The pane decides whether the highlight moves, and it ignores a repeat of the current
    // position.
    pane_.SetHover(position_);
}

void CButtonEx::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QRect rect = this->rect();
    if (rect.isEmpty()) {
        return;
    }
    const QPalette& colours = palette();
    if (position_ == kUpArrow || position_ == kDownArrow) {
        QStyleOptionButton frame;
        frame.initFrom(this);
        frame.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &frame, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = rect.adjusted(6, 4, -6, -4);
        style()->drawPrimitive(
            position_ == kUpArrow ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
            &arrow, &painter, this);
        return;
    }
    // State 2 is the pressed look, used while the button is held or while its command is the one
    // running; id 0, the title, never counts. State 1 is hover, and 0 is plain.
    const int state = isDown() || (id_ != 0 && id_ == pane_.RunningCommand()) ? 2 : hover ? 1 : 0;
    const QColor face = colours.color(QPalette::Button);
    const QColor pressedFace = colours.color(QPalette::Mid);
    painter.setPen(
        colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // Slot buttons are flat. Hover adds a black outline, pressed adds a sunken frame, and the face
    // is filled one pixel inside either.
    if (position_ < 100) {
        if (state == 1) {
            painter.setPen(Qt::black);
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
            rect.adjust(1, 1, -1, -1);
        } else if (state == 2) {
            qDrawWinButton(&painter, rect, colours, true);
            rect.adjust(1, 1, -1, -1);
        }
        painter.fillRect(rect, state == 2 ? pressedFace : face);
        painter.setPen(colours.color(QPalette::ButtonText));
        // The command's picture at the right end of the entry.
        const QIcon picture = CommandIcon(id_);
        if (!picture.isNull() && rect.width() > 80) {
            picture.paint(&painter, QRect(rect.right() - 19, rect.center().y() - 8, 16, 16));
        }
        // The key name is drawn 6 px in, and the caption 16 px after it, for example "3" then the
        // entry text.
        const QRect keyRect = rect.adjusted(6, 0, 0, 0);
        painter.drawText(keyRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         Q(screen_menu::SlotShortcut(position_)));
        painter.drawText(keyRect.adjusted(16, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        return;
    }
    // Fixed buttons and the title are framed raised, sunken when pressed, or with a thin shade
    // while hovered.
    if (state == 1) {
        qDrawShadeRect(&painter, rect, colours, false, 1);
    } else {
        qDrawWinButton(&painter, rect, colours, state == 2);
    }
    rect.adjust(1, 1, -1, -1);
    painter.fillRect(rect.adjusted(1, 1, -1, -1), state == 2 ? pressedFace : face);
    // The picture before the caption while every fixed button has room for both.
    const QIcon picture = CommandIcon(id_);
    const int captionWidth = fontMetrics().horizontalAdvance(text());
    if (!picture.isNull() && pane_.FixedPictures()) {
        // Centres the 16 px picture, a 2 px gap and the caption as one group. For a rect 90 wide
        // and a caption 24 wide, left is x + (90-24-18)/2 = x + 24.
        const int left = rect.x() + (rect.width() - captionWidth - 18) / 2;
        picture.paint(&painter, QRect(left, rect.center().y() - 8, 16, 16));
        painter.drawText(QRect(left + 18, rect.y(), captionWidth + 2, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        return;
    }
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

CJQMenuPane::CJQMenuPane(const CommandRegistry& registry, const CSysSettings& settings,
                         const std::int32_t& runningCommand, QWidget* parent)
    : QWidget(parent), registry_(registry), settings_(settings), runningCommand_(runningCommand) {
    setObjectName(QStringLiteral("screenMenu"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    // Created in FixedButtons() order, so fixed_[i] matches layout.fixed[i] in LayoutButtons.
    for (const screen_menu::FixedButton& each : screen_menu::FixedButtons()) {
        auto* button =
            new CButtonEx(Q(each.caption) + u'\n' + Q(each.help), each.position, each.id, *this);
        connect(button, &QAbstractButton::clicked, this, [this, button] { Clicked(*button); });
        fixed_.push_back(button);
    }
    up_ = new CButtonEx(QString(), kUpArrow, screen_menu::kScrollUp, *this);
    down_ = new CButtonEx(QString(), kDownArrow, screen_menu::kScrollDown, *this);
    for (CButtonEx* arrow : {up_, down_}) {
        connect(arrow, &QAbstractButton::clicked, this, [this, arrow] { Clicked(*arrow); });
    }
    // Disabled with id 0, so it shows the sub-menu title but never emits or shows the running
    // look.
    title_ = new CButtonEx(QString(), kTitle, 0, *this);
    title_->setEnabled(false);
    // Opens on the point sub-menu without auto-start. The dereference relies on kPoint being in
    // kSubMenus, which the table holds.
    ShowSubMenu(*screen_menu::FindSubMenu(screen_menu::sub_menu::kPoint), false);
}

QSize CJQMenuPane::sizeHint() const {
    // Computed once, from the font of the first call: the advance of twelve 'X' characters.
    static const int width = fontMetrics().horizontalAdvance(QStringLiteral("XXXXXXXXXXXX"));
    return {width, 500};
}

bool CJQMenuPane::OnCommand(std::int32_t id) {
    if (const screen_menu::SubMenu* menu = screen_menu::FindSubMenu(id)) {
        ShowSubMenu(*menu, true);
        return true;
    }
    const int count = static_cast<int>(slots_.size());
    if (id == screen_menu::kScrollDown) {
        // ScrollDown returns the old offset when there is no further page, and the layout is
        // redone only on a real change.
        const int next = screen_menu::ScrollDown(offset_, count, height());
        if (next != offset_) {
            offset_ = next;
            LayoutButtons();
        }
        return true;
    }
    if (id == screen_menu::kScrollUp) {
        if (offset_ > 0) {
            offset_ = screen_menu::ScrollUp(offset_, height());
            LayoutButtons();
        }
        return true;
    }
    return false;
}

// A pane-local switch: the title, slot buttons and offset are all replaced.
void CJQMenuPane::ShowSubMenu(const screen_menu::SubMenu& menu, bool autoStart) {
    title_->setText(Q(menu.title));
    for (CButtonEx* slot : slots_) {
        // Clearing the code for a slot about to be deleted means the next SetHover on a new button
        // at the same position is not skipped as unchanged.
        if (hoverCode_ == slot->Position()) {
            hoverCode_ = kNoHover;
        }
        delete slot;
    }
    slots_.clear();
    offset_ = 0;
    shown_ = menu.command;
    // Entries appear as their commands are registered.
    for (const screen_menu::Entry& entry : menu.entries) {
        const CommandInfo* info = registry_.Find(entry.id);
        // Unregistered entries are skipped, and any after sixteen shown are dropped. Positions are
        // consecutive among the shown entries, so an entry's key depends on which earlier ones are
        // registered.
        if (info == nullptr || slots_.size() == screen_menu::kSlots) {
            continue;
        }
        auto* button = new CButtonEx(Q(ScreenMenuText(*info)) + u'\n' + Q(entry.help),
                                     static_cast<int>(slots_.size()), entry.id, *this);
        connect(button, &QAbstractButton::clicked, this, [this, button] { Clicked(*button); });
        slots_.push_back(button);
    }
    LayoutButtons();
    // Only a switch made by command or key (autoStart) with rm1 set runs the first entry. It is
    // posted, so it runs after the current click or key is handled.
    if (autoStart && settings_.rm1 != 0 && !slots_.empty()) {
        PostCommand(slots_.front()->Id());
    }
}

void CJQMenuPane::LayoutButtons() {
    const screen_menu::Layout layout =
        screen_menu::LayoutButtons(width(), height(), static_cast<int>(slots_.size()), offset_);
    title_->setGeometry(QtRect(layout.title));
    // Set to false if any fixed button with a picture lacks room for caption, 16 px picture and 6
    // px. A button 95 wide has 91 px of room, so a 70 px caption (needing 92) turns pictures off
    // for every fixed button.
    fixedPictures_ = true;
    for (std::size_t i = 0; i < fixed_.size(); ++i) {
        fixed_[i]->setGeometry(QtRect(layout.fixed[i]));
        const int room = layout.fixed[i].width - 4;
        if (!CommandIcon(fixed_[i]->Id()).isNull() &&
            room < fontMetrics().horizontalAdvance(fixed_[i]->text()) + 16 + 6) {
            fixedPictures_ = false;
        }
    }
    up_->setVisible(layout.upArrow.has_value());
    if (layout.upArrow) {
        up_->setGeometry(QtRect(*layout.upArrow));
    }
    down_->setVisible(layout.downArrow.has_value());
    if (layout.downArrow) {
        down_->setGeometry(QtRect(*layout.downArrow));
    }
    // Hidden slots keep their last geometry, which does not matter while they are not visible.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const std::optional<screen_menu::Rect>& place = layout.entries[i];
        if (place) {
            slots_[i]->setGeometry(QtRect(*place));
        }
        slots_[i]->setVisible(place.has_value());
    }
}

void CJQMenuPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void CJQMenuPane::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // A move over the pane's own background, outside any child button, clears the highlight.
    SetHover(kNoHover);
}

void CJQMenuPane::Clicked(const CButtonEx& button) {
    if (screen_menu::ClickGoesToPane(button.Position())) {
        OnCommand(button.Id());
    } else {
        emit Command(button.Id());
    }
}

void CJQMenuPane::PostCommand(std::int32_t id) {
    // A zero-delay single shot with the pane as context runs after the current event returns, and
    // it is dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, [this, id] { emit Command(id); });
}

CButtonEx* CJQMenuPane::ButtonAt(int position) const {
    // Codes below the slot count are slot indices. The title and arrows are never returned.
    if (position >= 0 && position < static_cast<int>(slots_.size())) {
        return slots_[static_cast<std::size_t>(position)];
    }
    for (CButtonEx* button : fixed_) {
        if (button->Position() == position) {
            return button;
        }
    }
    return nullptr;
}

void CJQMenuPane::SetHover(int position) {
    // Nothing happens until a talk pane is linked, and nothing for a repeat of the current code.
    if (talkPane_ == nullptr || position == hoverCode_) {
        return;
    }
    if (CButtonEx* old = Highlightable(hoverCode_) ? ButtonAt(hoverCode_) : nullptr) {
        old->hover = false;
        old->update();
    }
    CButtonEx* now = Highlightable(position) ? ButtonAt(position) : nullptr;
    if (now != nullptr) {
        now->hover = true;
        now->update();
    }
    hoverCode_ = position;
    // The talk pane's lines are left alone while a command runs, or when the new code is not a
    // highlightable button. Hovering slot 10 shows its help and the prompt "快捷键 -> +".
    if (runningCommand_ != 0 || now == nullptr) {
        return;
    }
    CJQTalkPane& talk = talkPane_->Pane();
    talk.messageLine.text = now->Help().toStdU16String();
    talk.promptLabel.text =
        u"快捷键 -> " + std::u16string(screen_menu::ShortcutOfPosition(position));
    talkPane_->update();
}

void CJQMenuPane::OnMenuKey(char16_t character) {
    if (runningCommand_ != 0) {
        return;
    }
    const screen_menu::KeyAction action = screen_menu::MenuKey(character);
    switch (action.kind) {
        case screen_menu::KeyAction::Kind::kSlot:
            // A slot key past the shown count does nothing; for example '5' with four entries.
            // Slot commands are posted, letter commands are emitted at once, and sub-menu letters
            // switch here and may auto-start the first entry.
            if (action.value < static_cast<int>(slots_.size())) {
                PostCommand(slots_[static_cast<std::size_t>(action.value)]->Id());
            }
            break;
        case screen_menu::KeyAction::Kind::kCommand:
            emit Command(action.value);
            break;
        case screen_menu::KeyAction::Kind::kSubMenu:
            OnCommand(action.value);
            break;
        case screen_menu::KeyAction::Kind::kNone:
            break;
    }
}

}  // namespace jq
