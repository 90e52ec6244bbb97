/*
 * Draws a push button's text itself and makes it blink. A QBasicTimer started in the constructor
 * ticks every kBlinkMs. Each tick flips the class-wide blinkSet_ flag, picks red or black and
 * repaints. Enabling the button restarts the timer and disabling it stops it; painting then draws
 * engraved, sunken or blinking text.
 */
#include "Vostel/ui/button_ex.h"

#include <qdrawutil.h>
#include <QEvent>
#include <QPainter>
#include <QTimerEvent>

namespace vostel {

bool CButtonEx::blinkSet_ = false;

namespace {

constexpr int kBlinkMs = 1000;
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextSingleLine;

}  // namespace

CButtonEx::CButtonEx(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    Blink(true);
}

void CButtonEx::Blink(bool on) {
    if (on)
        blink_.start(kBlinkMs, this);
    else
        blink_.stop();
}

// Disabling the button stops the timer, so a disabled button keeps no pending ticks; enabling it
// starts the timer again.
void CButtonEx::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        Blink(isEnabled());
    QPushButton::changeEvent(event);
}

void CButtonEx::timerEvent(QTimerEvent* event) {
    // Only ticks of blink_ are handled here; timers from the base class are passed through to it.
    if (event->timerId() != blink_.timerId()) {
        QPushButton::timerEvent(event);
        return;
    }
    // blinkSet_ is static, so every button's tick flips the one flag that all instances read.
    blinkSet_ = !blinkSet_;
    colour_ = blinkSet_ ? QColor(Qt::red) : QColor(Qt::black);
    update();
}

void CButtonEx::paintEvent(QPaintEvent*) {
    const QRect area = rect();
    if (area.isEmpty())
        return;
    QPainter painter(this);
    const QPalette& colours = palette();
    // Disabled text is engraved: it is drawn in Light one pixel down and right, then in Dark on
    // top.
    if (!isEnabled()) {
        painter.setPen(colours.color(QPalette::Active, QPalette::Light));
        painter.drawText(area.translated(1, 1), kTextFlags, text());
        painter.setPen(colours.color(QPalette::Active, QPalette::Dark));
        painter.drawText(area, kTextFlags, text());
        return;
    }
    // While pressed or focused, a sunken face is drawn and the palette's text colour replaces the
    // blink colour. Otherwise no frame is drawn at all.
    if (isDown() || hasFocus()) {
        const QBrush face = colours.brush(QPalette::Button);
        qDrawWinButton(&painter, area, colours, true, &face);
        painter.setPen(colours.color(QPalette::ButtonText));
    } else {
        painter.setPen(colour_);
    }
    painter.drawText(area, kTextFlags, text());
}

}  // namespace vostel
