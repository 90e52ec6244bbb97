/*
 * Builds a small dialog whose label starts with the failure text. Inside the constructor it stores
 * the handed-over job through AddHandedOverJob and rewrites the label to match the outcome. The
 * result sits in the public outcome field as soon as construction ends, so a caller can read it
 * whether or not the dialog is shown.
 */
#include "Fendra/dlg_add.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace fendra {

CDlgAdd::CDlgAdd(FeeStore& store, uint32_t sequence, std::function<bool()> confirm, QWidget* parent,
                 std::string_view mappingName)
    : QDialog(parent) {
    setObjectName(QString::number(kIdd));
    setWindowTitle(QString::fromUtf16(kAddCaption));
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(QString::fromUtf16(kAddFailedText), this);
    text_->setObjectName(QString::number(kIdcText));
    text_->setAlignment(Qt::AlignCenter);
    layout->addWidget(text_);
    resize(240, 80);
    // Only a Yes answer counts as consent; No or closing the box counts as refusal.
    if (!confirm) {
        confirm = [this] {
            return QMessageBox::information(this, QString::fromUtf16(kAddCaption),
                                            QString::fromUtf16(kMethodChangeQuestion),
                                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        };
    }
    outcome = AddHandedOverJob(store, sequence, confirm, mappingName);
    // Every outcome other than these two keeps the failure text and leaves the dialog open.
    if (outcome == AddOutcome::kNameTooShort) {
        text_->setText(QString::fromUtf16(kNameMissingText));
    } else if (outcome == AddOutcome::kAdded) {
        text_->setText(QString::fromUtf16(kAddedText));
        // It closes through reject, so the dialog's result code does not report the success;
        // outcome does.
        QTimer::singleShot(kCloseDelay, this, &QDialog::reject);
    }
}

}  // namespace fendra
