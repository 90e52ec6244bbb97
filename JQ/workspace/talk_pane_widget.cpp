/*
 * A Qt widget around a CJQTalkPane model. A resize passes the new width to the model's OnSize, and
 * a left press passes its point to OnLeftButtonDown. Each paint draws the model's nine labels at
 * the rectangles its layout holds, in the look each label gives for the window's maximised state.
 * Other widgets, such as the screen menu, write label text into the model and then call update.
 */
#include "JQ/workspace/talk_pane_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace jq {

// The object name is the pane's control id as a number. The minimum height is the model's fixed
// height, and the widget takes no keyboard focus.
CJQTalkPaneWidget::CJQTalkPaneWidget(CSysSettings& settings, wedm::Notifier& notifier,
                                     QWidget* parent)
    : QWidget(parent), notifier_(notifier), pane_(settings, *this) {
    setObjectName(QString::number(CJQTalkPane::kControlId));
    setMinimumHeight(CJQTalkPane::kHeight);
    setFocusPolicy(Qt::NoFocus);
}

QSize CJQTalkPaneWidget::sizeHint() const {
    return QSize(800, CJQTalkPane::kHeight);
}

void CJQTalkPaneWidget::RepaintActiveView() {
    // The repaint callback is optional; with none set, nothing happens.
    if (repaintView_) {
        repaintView_();
    }
}

void CJQTalkPaneWidget::resizeEvent(QResizeEvent* event) {
    // The model gets the new width before the base handler runs.
    pane_.OnSize(event->size().width());
    QWidget::resizeEvent(event);
}

void CJQTalkPaneWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        pane_.OnLeftButtonDown(at.x(), at.y());
    }
    QWidget::mousePressEvent(event);
}

void CJQTalkPaneWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The look is not maximised when there is no window.
    const bool maximised = window() != nullptr && window()->isMaximized();
    const CJQTalkPane::Layout& at = pane_.layout;
    // Labels are drawn in this order, so a later one covers an earlier one where they overlap.
    DrawLabel(painter, pane_.promptLabel, at.promptLabel, maximised);
    DrawLabel(painter, pane_.modifierLabel, at.modifierLabel, maximised);
    DrawLabel(painter, pane_.messageLine, at.messageLine, maximised);
    DrawLabel(painter, pane_.referenceReadout, at.referenceReadout, maximised);
    DrawLabel(painter, pane_.cursorReadout, at.cursorReadout, maximised);
    DrawLabel(painter, pane_.axesToggle, at.axesToggle, maximised);
    DrawLabel(painter, pane_.endPointsToggle, at.endPointsToggle, maximised);
    DrawLabel(painter, pane_.copyToggle, at.copyToggle, maximised);
    DrawLabel(painter, pane_.sizeGrip, at.sizeGrip, maximised);
}

void CJQTalkPaneWidget::DrawLabel(QPainter& painter, const CStaticEx& label, const PaneRect& at,
                                  bool maximised) const {
    // A label with zero or negative size is not drawn, text included.
    if (at.width <= 0 || at.height <= 0) {
        return;
    }
    const CStaticEx::Look look = label.GetLook(maximised);
    const QRect box(at.x, at.y, at.width, at.height);
    const QColor light = palette().light().color();
    const QColor dark = palette().dark().color();
    switch (look.frame) {
        case CStaticEx::Frame::kFlat:
            painter.setPen(dark);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            break;
        // A raised frame is light at the top and left and dark at the bottom and right. The
        // reversed kind swaps the two colours for a sunken edge.
        case CStaticEx::Frame::kRaised:
        case CStaticEx::Frame::kRaisedReversed: {
            const bool reversed = look.frame == CStaticEx::Frame::kRaisedReversed;
            painter.setPen(reversed ? dark : light);
            painter.drawLine(box.topLeft(), box.topRight());
            painter.drawLine(box.topLeft(), box.bottomLeft());
            painter.setPen(reversed ? light : dark);
            painter.drawLine(box.bottomLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomRight());
            break;
        }
        case CStaticEx::Frame::kNone:
            break;
    }
    // The size grip is three diagonal strokes 3, 6 and 9 px in from the bottom-right corner, drawn
    // with no caption.
    if (look.sizeGrip) {
        painter.setPen(dark);
        for (int i = 3; i <= 9; i += 3) {
            painter.drawLine(box.right() - i, box.bottom(), box.right(), box.bottom() - i);
        }
        return;
    }
    // Any alignment other than centre or right is drawn left.
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine |
                      (look.align == CStaticEx::Align::kCentre  ? Qt::AlignHCenter
                       : look.align == CStaticEx::Align::kRight ? Qt::AlignRight
                                                                : Qt::AlignLeft);
    painter.setPen(label.enabled ? palette().windowText().color()
                                 : palette().color(QPalette::Disabled, QPalette::WindowText));
    // The inset is taken off both sides before alignment.
    painter.drawText(box.adjusted(look.inset, 0, -look.inset, 0), flags,
                     QString::fromStdU16String(look.caption));
}

}  // namespace jq
