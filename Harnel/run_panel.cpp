#include "Harnel/run_panel.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

#include "Harnel/qt_services.h"
#include "Harnel/texts.h"

namespace harnel {

QFont TitleFont(bool italic) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(18);
    font.setWeight(QFont::Black);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    font.setItalic(italic);
    return font;
}

QString WithProduct(std::u16string_view text, const std::u16string& product) {
    return Q(ReplaceAll(std::u16string(text), u"%%", product));
}

RunPanel::RunPanel(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      list_(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QString::number(kIdTitle));
    titleLabel->setFont(TitleFont(false));
    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QString::number(kIdText));
    status_->setObjectName(QString::number(kIdStatus));
    progress_->setObjectName(QString::number(kIdProgress));
    progress_->setTextVisible(false);
    list_->setObjectName(QString::number(kIdList));
    layout->addWidget(titleLabel);
    layout->addWidget(textLabel);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(list_, 1);
}

void RunPanel::SetStatus(const std::u16string& text) {
    status_->setText(Q(text));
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
