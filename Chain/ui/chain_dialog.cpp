/*
 * Implements the sprocket parameter dialog. It shows the picture on the left and four labelled
 * edits with OK and Cancel; each edit's textChanged handler parses the text into parameters_.
 * OnInitDialog must run first: it reads the counts and lengths from the host profile and fills the
 * edits. Only then does it set initialised_, so the handlers ignore the text it writes. OnOK
 * builds into the chain layer and stays open with the refusal text on failure; it writes the
 * profile only after an edit changed a value.
 */
#include "Chain/ui/chain_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "Chain/chain_module.h"
#include "Chain/edit_text.h"
#include "Chain/ui/sprocket_picture.h"
#include "curve_preview/ui/curve_picture.h"
#include "wedm/profile_host.h"
#include "wedm/profile_values.h"

namespace chain {

namespace {

constexpr const char16_t* kSection = u"Chain";

// With no host the value keeps its default.
void ReadDouble(wedm::ProfileAsRead* host, const char16_t* entry, double& value) {
    if (host == nullptr) {
        return;
    }
    host->ReadDouble(kSection, entry, value);
}

void WriteDouble(CProfileHost* host, const char16_t* entry, double value) {
    wedm::WriteProfileDouble(*host, kSection, entry, value);
}

// The stored integer is cast to unsigned, so a stored -5 becomes 4294967291, which the generator
// refuses as bad parameters.
void ReadCount(CProfileHost* host, const char16_t* entry, uint32_t& value) {
    if (host != nullptr) {
        value = static_cast<uint32_t>(
            host->GetProfileInt(kSection, entry, static_cast<int32_t>(value)));
    }
}

std::string EditText(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

CDChain::CDChain(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("链轮参数设置"));
    setModal(true);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(new curves::CurvePicture(PaintSprocketPicture, this));
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // AddEdit appends each row below the last, so this call order sets the rows top to bottom.
    pitchEdit_ = AddEdit(grid, kIdcPitch, QStringLiteral("链条节距"));
    rollerEdit_ = AddEdit(grid, kIdcRoller, QStringLiteral("滚子直径"));
    teethEdit_ = AddEdit(grid, kIdcTeeth, QStringLiteral("链轮齿数"));
    gapsEdit_ = AddEdit(grid, kIdcGaps, QStringLiteral("有效齿数"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("button2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDChain::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDChain::reject);
    layout->addWidget(buttons);

    // Each lambda binds its edit to its own length field.
    connect(pitchEdit_, &QLineEdit::textChanged, this,
            [this] { OnLengthChange(pitchEdit_, parameters_.p); });
    connect(rollerEdit_, &QLineEdit::textChanged, this,
            [this] { OnLengthChange(rollerEdit_, parameters_.dr); });
    connect(teethEdit_, &QLineEdit::textChanged, this, &CDChain::OnTeethChange);
    connect(gapsEdit_, &QLineEdit::textChanged, this, &CDChain::OnGapsChange);
}

QLineEdit* CDChain::AddEdit(QGridLayout* grid, int id, const QString& label) {
    auto* edit = new QLineEdit(this);
    // A name such as edit4002 is what Edit(id) looks up.
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    auto* text = new QLabel(label, this);
    text->setBuddy(edit);
    const int row = grid->rowCount();
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QLineEdit* CDChain::Edit(int id) const {
    return findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
}

void CDChain::OnInitDialog() {
    ReadCount(Host(), u"c", parameters_.z);
    ReadCount(Host(), u"e", parameters_.e);
    ReadDouble(Host(), u"d", parameters_.p);
    ReadDouble(Host(), u"r", parameters_.dr);
    teethEdit_->setText(QString::fromStdString(FormatCount(static_cast<int32_t>(parameters_.z))));
    gapsEdit_->setText(QString::fromStdString(FormatCount(static_cast<int32_t>(parameters_.e))));
    pitchEdit_->setText(QString::fromStdString(FormatDouble(parameters_.p)));
    rollerEdit_->setText(QString::fromStdString(FormatDouble(parameters_.dr)));
    initialised_ = true;
}

void CDChain::OnTeethChange() {
    if (!initialised_) {
        return;
    }
    // teeth starts at the current count, and z is replaced only when the text parses.
    int32_t teeth = static_cast<int32_t>(parameters_.z);
    if (ParseCount(EditText(teethEdit_), teeth)) {
        parameters_.z = static_cast<uint32_t>(teeth);
    }
    parameters_.e = parameters_.z;
    // initialised_ is cleared around setText so OnGapsChange ignores the text copied in from the
    // teeth edit.
    initialised_ = false;
    gapsEdit_->setText(teethEdit_->text());
    initialised_ = true;
    modified_ = true;
}

void CDChain::OnGapsChange() {
    if (!initialised_) {
        return;
    }
    int32_t gaps = static_cast<int32_t>(parameters_.e);
    if (ParseCount(EditText(gapsEdit_), gaps)) {
        parameters_.e = static_cast<uint32_t>(gaps);
    }
    // With z = 20, typing 25 shows the message and resets e and the text to 20. That setText
    // reruns this handler with 20, which passes.
    if (parameters_.e > parameters_.z) {
        ShowMessage(kTooManyGaps);
        parameters_.e = parameters_.z;
        gapsEdit_->setText(
            QString::fromStdString(FormatCount(static_cast<int32_t>(parameters_.e))));
    }
    modified_ = true;
}

void CDChain::OnLengthChange(QLineEdit* edit, double& value) {
    if (!initialised_) {
        return;
    }
    // modified_ is set even when the text does not parse.
    ParseDouble(EditText(edit), value);
    modified_ = true;
}

void CDChain::ShowMessage(std::u16string_view text) {
    const QString message = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    // A handler set by SetRefusalHandler takes the place of the modal box.
    if (refusalHandler_) {
        refusalHandler_(message);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString::fromUtf16(CChainApp::kAppTitle), message,
                    QMessageBox::Ok, this);
    box.exec();
}

void CDChain::OnOK() {
    // The sprocket is built before anything is stored, so refused parameters are neither written
    // nor do they close the dialog.
    const SprocketResult result = GenerateSprocket(ChainLayer(), parameters_);
    if (!result.built) {
        ShowMessage(result.message);
        return;
    }
    // modified_ is set only by the edit handlers after initialisation, so an unchanged dialog
    // leaves the stored values alone.
    if (modified_ && Host() != nullptr) {
        Host()->WriteProfileInt(kSection, u"c", static_cast<int32_t>(parameters_.z));
        Host()->WriteProfileInt(kSection, u"e", static_cast<int32_t>(parameters_.e));
        WriteDouble(Host(), u"d", parameters_.p);
        WriteDouble(Host(), u"r", parameters_.dr);
    }
    // The base class's accept is called directly because this class's accept() calls OnOK.
    QDialog::accept();
}

}  // namespace chain
