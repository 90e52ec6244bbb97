#pragma once
// The state of Caps Lock, Num Lock and Scroll Lock for the status bar. Qt has
// no query for it, so it is read off the keys the program receives: a letter's
// case against Shift tells Caps Lock, a keypad key's digit or movement tells
// Num Lock, and each lock key flips its own state.

#include <QString>
#include <Qt>

namespace jq {

struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool operator==(const LockKeys&) const = default;
};

// What one key press says about the locks.
void ObserveKey(LockKeys& state, int key, Qt::KeyboardModifiers modifiers, const QString& text);

}  // namespace jq
