/*
 * Implements the shared parameter dialog. It lays out a picture slot on the left, with a parameter
 * grid and OK and Cancel buttons on the right, and hands out labelled edits named by id.
 * AddDoubleEdit ties an edit to a profile entry and to the caller's double; ReadDoubleEntries,
 * ShowDoubleEntries and WriteDoubleEntries move those doubles between the profile, the edits and
 * back. An edit change sets modified_ only after initialised_ is set, so values shown during setup
 * don't count as changes. Refusals go to an installed handler or to a modal information box.
 */
#include "Curves/ui/curve_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "Curves/curve_profile.h"
#include "Curves/curves_module.h"
#include "Curves/edit_number.h"
#include "curve_preview/ui/curve_picture.h"

namespace curves {

CCurveDialog::CCurveDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setModal(true);
    outer_ = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer_->addLayout(layout);
    grid_ = new QGridLayout;
    layout->addLayout(grid_);
    auto* buttons = new QDialogButtonBox(this);
    // The object names button1 and button2 let code find the buttons; the accept button is the
    // default for the Enter key.
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("button2"));
    // accepted leads to the accept override and so to OnOK. Closing for real takes CloseWithOk.
    connect(buttons, &QDialogButtonBox::accepted, this, &CCurveDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCurveDialog::reject);
    layout->addWidget(buttons);
}

void CCurveDialog::SetPicture(std::function<void(QPainter&, const QRectF&)> paint) {
    // Inserted at index 0, the picture sits left of the parameter column.
    outer_->insertWidget(0, new CurvePicture(std::move(paint), this));
}

QLineEdit* CCurveDialog::Edit(int id) const {
    // Returns null when no edit of that id was added.
    return findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
}

QLineEdit* CCurveDialog::AddEdit(int id, const QString& label, QGridLayout* grid) {
    if (grid == nullptr) {
        grid = grid_;
    }
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    auto* text = new QLabel(label, this);
    text->setBuddy(edit);
    // Each grid keeps its own row counter, which starts at 0 on first use in the map.
    const int row = rows_[grid]++;
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QLineEdit* CCurveDialog::AddDoubleEdit(int id, const QString& label, const char16_t* entry,
                                       double& value, QGridLayout* grid) {
    QLineEdit* edit = AddEdit(id, label, grid);
    // The address of value is kept both here and in the change handler, so value must outlive the
    // dialog.
    doubleEntries_.push_back({entry, &value, edit});
    connect(edit, &QLineEdit::textChanged, this, [this, edit, &value] {
        // Before initialisation ReadEdit returns false, so filling the edits does not mark the
        // dialog modified.
        if (ReadEdit(edit, value)) {
            modified_ = true;
        }
    });
    return edit;
}

void CCurveDialog::ReadDoubleEntries(const char16_t* section) {
    for (const DoubleEntry& e : doubleEntries_) {
        // Host() is null when no host or no profile was set.
        ReadProfileDouble(Host(), section, e.entry, *e.value);
    }
}

void CCurveDialog::ShowDoubleEntries() {
    for (const DoubleEntry& e : doubleEntries_) {
        // WriteEdit fires the change handler, so this must run before initialised_ is set or the
        // shown values count as edits.
        WriteEdit(e.edit, *e.value);
    }
}

void CCurveDialog::WriteDoubleEntries(const char16_t* section) {
    for (const DoubleEntry& e : doubleEntries_) {
        WriteProfileDouble(Host(), section, e.entry, *e.value);
    }
}

QGridLayout* CCurveDialog::AddGroup(const QString& title) {
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    // The group spans both the label and the edit column.
    grid_->addWidget(group, rows_[grid_]++, 0, 1, 2);
    return grid;
}

void CCurveDialog::WriteEdit(QLineEdit* edit, double value) {
    edit->setText(QString::fromStdString(FormatEditNumber(value)));
}

bool CCurveDialog::ReadEdit(QLineEdit* edit, double& value) const {
    if (!initialised_) {
        return false;
    }
    // True even when the text held no number and value stayed unchanged, so such typing still
    // marks the dialog modified.
    ParseEditNumber(edit->text().toStdString(), value);
    return true;
}

void CCurveDialog::ShowRefusal(std::u16string_view text) {
    const QString message = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    // An installed handler replaces the message box entirely.
    if (refusalHandler_) {
        refusalHandler_(message);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString::fromUtf16(CCurvesApp::kAppTitle), message,
                    QMessageBox::Ok, this);
    // exec blocks until the box is closed; the dialog itself stays open.
    box.exec();
}

}  // namespace curves
