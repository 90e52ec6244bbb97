#pragma once
// Typing on a message box as the keyboard does: the key goes to the widget that has the focus
// in the box, and whether a button took it shows at once (Alt+letter presses its button and
// clicks it a moment later).

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <vector>

namespace wedm::testing {

struct LetterKey {
    char letter;  // the letter, lower case
    char typed;   // upper case comes with Shift
    Qt::KeyboardModifiers modifiers;
};

// Every letter a box's buttons could carry, typed plain, with Shift and with Alt.
inline std::vector<LetterKey> LetterKeys() {
    std::vector<LetterKey> keys;
    for (char letter : {'y', 'n', 'c', 'a', 'r', 'i', 'o'}) {
        keys.push_back({letter, letter, Qt::NoModifier});
        keys.push_back({letter, static_cast<char>(letter - 'a' + 'A'), Qt::ShiftModifier});
        keys.push_back({letter, letter, Qt::AltModifier});
    }
    return keys;
}

// Types the key on the box once it is the active window; true when a button took it.
inline bool TypeOnBox(QWidget* box, const LetterKey& key) {
    if (!QTest::qWaitForWindowActive(box))
        return false;
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && box->isAncestorOf(focus) ? focus : box, key.typed,
                    key.modifiers);
    if (!box->isVisible())
        return true;
    for (const QAbstractButton* button : box->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isDown())
            return true;
    return false;
}

}  // namespace wedm::testing
