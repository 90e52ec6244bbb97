#pragma once
// A web address shown as a link on a window: clicking it opens the address with the
// desktop's browser through the one URL opener.

#include <QString>

class QLabel;
class QWidget;

namespace wedm {

// A label showing the address as a link.
QLabel* WebLinkLabel(const QString& address, QWidget* parent = nullptr);

// Keeps the label at least as wide as all of the text's ink.
void KeepTextWhole(QLabel* label, const QString& text);

}  // namespace wedm
