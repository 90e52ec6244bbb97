#include "platform/qt/web_link.h"

#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>
#include <cmath>

#include "platform/qt/url_opener.h"

namespace wedm {

// The glyphs' fractional advances and their overhang past the last advance count too, which
// a width rounded from whole-pixel advances leaves out at the right edge.
void KeepTextWhole(QLabel* label, const QString& text) {
    const QFontMetricsF metrics(label->font());
    const double ink =
        std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right());
    const QMargins margins = label->contentsMargins();
    label->setMinimumWidth(static_cast<int>(std::ceil(ink)) + 2 + margins.left() + margins.right() +
                           2 * label->margin());
}

QLabel* WebLinkLabel(const QString& address, QWidget* parent) {
    auto* label =
        new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated,
                     [](const QString& link) { OpenWebAddress(link); });
    KeepTextWhole(label, address);
    return label;
}

}  // namespace wedm
