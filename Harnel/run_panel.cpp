/*
 * Builds the widget that shows a run's progress: a page head of title, text and optional icon,
 * then a status line, a progress bar without text and a list box that takes the spare height. The
 * run sequences drive it through the RunView calls. SetPosition keeps the number it was given, so
 * Position can return it, while the bar only shows it clamped to its range. Finished forwards to
 * the onFinished callback set by the dialog around the panel.
 */
#include "Harnel/run_panel.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

#include "Harnel/qt_services.h"
#include "Harnel/texts.h"
#include "Harnel/welcome_dlg.h"

namespace harnel {

// The fixed pitch and the typewriter style hint let Qt pick a monospace face when the named family
// is not installed.
QFont TitleFont(bool italic) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(18);
    font.setWeight(QFont::Black);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    font.setItalic(italic);
    return font;
}

// Every "%%" becomes the product, e.g. "Install %%" with product "Foo" gives "Install Foo".
QString WithProduct(std::u16string_view text, const std::u16string& product) {
    return Q(ReplaceAll(std::u16string(text), u"%%", product));
}

// Each label's object name is its control id as a decimal string, so it can be looked up by that
// id. The title here is always upright, whatever TitleFont allows.
void AddPageHead(QWidget* page, QVBoxLayout* layout, const QString& title, const QString& text,
                 bool withIcon) {
    auto* head = new QHBoxLayout;
    auto* words = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, page);
    titleLabel->setObjectName(QString::number(kIdTitle));
    titleLabel->setFont(TitleFont(false));
    auto* textLabel = new QLabel(text, page);
    textLabel->setObjectName(QString::number(kIdText));
    textLabel->setWordWrap(true);
    words->addWidget(titleLabel);
    words->addWidget(textLabel);
    // Stretch 1 gives the words all spare width, which pushes the icon to the right edge.
    head->addLayout(words, 1);
    if (withIcon) {
        auto* icon = new QLabel(page);
        icon->setObjectName(QString::number(kIdIcon));
        icon->setPixmap(InstallerIcon().pixmap(32, 32));
        icon->setFixedSize(32, 32);
        head->addWidget(icon, 0, Qt::AlignTop);
    }
    layout->addLayout(head);
}

RunPanel::RunPanel(const QString& title, const QString& text, bool withIcon, QWidget* parent)
    : QWidget(parent),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      list_(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    AddPageHead(this, layout, title, text, withIcon);
    status_->setObjectName(QString::number(kIdStatus));
    progress_->setObjectName(QString::number(kIdProgress));
    progress_->setTextVisible(false);
    list_->setObjectName(QString::number(kIdList));
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(list_, 1);
}

void RunPanel::SetStatus(const std::u16string& text) {
    status_->setText(Q(text));
    // Pending events are processed so the new status is painted even while the caller keeps the
    // event loop busy.
    QCoreApplication::processEvents();
}

void RunPanel::AddLine(const std::u16string& line) {
    list_->addItem(Q(line));
    list_->scrollToBottom();
}

void RunPanel::SetRange(int maximum) {
    progress_->setRange(0, maximum);
}

void RunPanel::SetPosition(int position) {
    // The raw value is stored so Position returns it even outside the bar's range, e.g. 15 with
    // maximum 12 is kept as 15 but shown as 12.
    position_ = position;
    progress_->setValue(std::clamp(position, 0, progress_->maximum()));
}

int RunPanel::Position() const {
    return position_;
}

void RunPanel::Finished() {
    if (onFinished)
        onFinished();
}

}  // namespace harnel
