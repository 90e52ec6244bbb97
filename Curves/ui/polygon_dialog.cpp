/*
 * Runs the polygon dialog: a side count, a start angle, and one size whose meaning is picked by
 * three radios, circumscribed radius, inscribed radius or side length. Values come from the
 * "Polygon" profile section on opening, and the edits update the parameters and mark the dialog
 * modified as they change. OK refuses a size under 0.002, takes the type from whichever radio is
 * checked, checks the side count, and only after a built polygon saves the values, when modified,
 * and closes.
 */
#include "Curves/ui/polygon_dialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "Curves/curve_profile.h"
#include "Curves/curves_module.h"
#include "Curves/edit_number.h"
#include "Curves/ui/curve_export.h"
#include "Curves/ui/curve_pictures.h"

namespace curves {

namespace {
constexpr const char16_t* kSection = u"Polygon";
}

CDPolygon::CDPolygon(QWidget* parent) : CCurveDialog(QStringLiteral("多边形参数设置"), parent) {
    SetPicture(PaintPolygonPicture);
    sidesEdit_ = AddEdit(kIdcSides, QStringLiteral("边数(&C)"));
    // Only digits can be typed, so the count is never negative, though the box can be empty.
    sidesEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sidesEdit_));
    angleEdit_ = AddEdit(kIdcAngle, QStringLiteral("起始角度(&A)"));
    QGridLayout* size = AddGroup(QStringLiteral("尺寸(&L)"));
    const auto radio = [&](int id, const QString& text, int row) {
        auto* button = new QRadioButton(text, this);
        // The object name carries the id so Radio can find the button later.
        button->setObjectName(QStringLiteral("radio%1").arg(id));
        size->addWidget(button, row, 0, 1, 2);
        return button;
    };
    circumscribed_ = radio(kIdcCircumscribed, QStringLiteral("外接圆"), 0);
    inscribed_ = radio(kIdcInscribed, QStringLiteral("内切圆"), 1);
    sideLength_ = radio(kIdcSideLength, QStringLiteral("边长"), 2);
    sizeEdit_ = new QLineEdit(this);
    sizeEdit_->setObjectName(QStringLiteral("edit%1").arg(kIdcSize));
    size->addWidget(sizeEdit_, 3, 0, 1, 2);

    connect(circumscribed_, &QRadioButton::clicked, this,
            [this] { OnRadio(kCircumscribedRadius); });
    connect(inscribed_, &QRadioButton::clicked, this, [this] { OnRadio(kInscribedRadius); });
    connect(sideLength_, &QRadioButton::clicked, this, [this] { OnRadio(kSideLength); });
    connect(sidesEdit_, &QLineEdit::textChanged, this, [this] { OnSidesChange(); });
    connect(angleEdit_, &QLineEdit::textChanged, this,
            [this] { OnNumberChange(angleEdit_, parameters_.angle); });
    connect(sizeEdit_, &QLineEdit::textChanged, this,
            [this] { OnNumberChange(sizeEdit_, parameters_.size); });
}

QRadioButton* CDPolygon::Radio(int id) const {
    return findChild<QRadioButton*>(QStringLiteral("radio%1").arg(id));
}

void CDPolygon::OnInitDialog() {
    ReadProfileInt(Host(), kSection, u"type", parameters_.type);
    // ps is unsigned, so it passes through a signed int for the profile call and back.
    int32_t ps = static_cast<int32_t>(parameters_.ps);
    ReadProfileInt(Host(), kSection, u"ps", ps);
    parameters_.ps = static_cast<uint32_t>(ps);
    ReadProfileDouble(Host(), kSection, u"size", parameters_.size);
    ReadProfileDouble(Host(), kSection, u"angle", parameters_.angle);
    WriteEdit(sizeEdit_, parameters_.size);
    WriteEdit(angleEdit_, parameters_.angle);
    sidesEdit_->setText(QString::number(parameters_.ps));
    switch (parameters_.type) {
        case kInscribedRadius:
            inscribed_->setChecked(true);
            break;
        case kSideLength:
            sideLength_->setChecked(true);
            break;
        // Any other stored type, including an unknown one, checks the circumscribed radio.
        default:
            circumscribed_->setChecked(true);
            break;
    }
    initialised_ = true;
}

bool CDPolygon::DoDataExchange() {
    unsigned long count = 0;
    // A count that fails to parse or exceeds UINT32_MAX would not fit ps, so it gets the
    // positive-integer prompt before the range check.
    if (!ParseEditCount(sidesEdit_->text().toStdString(), count) || count > UINT32_MAX) {
        ShowRefusal(kPositiveIntegerPrompt);
        sidesEdit_->setFocus();
        return false;
    }
    parameters_.ps = static_cast<uint32_t>(count);
    if (parameters_.ps < kMinPolygonSides || parameters_.ps > kMaxPolygonSides) {
        ShowRefusal(PolygonSideRangePrompt());
        sidesEdit_->setFocus();
        return false;
    }
    return true;
}

// Clicks before OnInitDialog finishes are not recorded; OK reads the radios again anyway.
void CDPolygon::OnRadio(int32_t type) {
    if (initialised_) {
        parameters_.type = type;
        modified_ = true;
    }
}

// Each keystroke after opening runs the full check, so an out-of-range count is refused while
// typing; modified_ is set whether or not it passes.
void CDPolygon::OnSidesChange() {
    if (initialised_) {
        DoDataExchange();
        modified_ = true;
    }
}

void CDPolygon::OnNumberChange(QLineEdit* edit, double& value) {
    if (ReadEdit(edit, value)) {
        modified_ = true;
    }
}

void CDPolygon::OnOK() {
    // Checked first, so a too-small size is refused before the side count is read.
    if (parameters_.size < 0.002) {
        ShowRefusal(kPolygonTooSmall);
        return;
    }
    parameters_.type = inscribed_->isChecked()    ? kInscribedRadius
                       : sideLength_->isChecked() ? kSideLength
                                                  : kCircumscribedRadius;
    // The count is checked before the sides are made, so a refused OK adds nothing.
    if (!DoDataExchange()) {
        return;
    }
    const Generated result = GeneratePolygon(CurvesLayer(), parameters_);
    // A failed build keeps the dialog open with no message shown here.
    if (!result.built) {
        return;
    }
    if (modified_) {
        WriteProfileInt(Host(), kSection, u"type", parameters_.type);
        WriteProfileInt(Host(), kSection, u"ps", static_cast<int32_t>(parameters_.ps));
        WriteProfileDouble(Host(), kSection, u"size", parameters_.size);
        WriteProfileDouble(Host(), kSection, u"angle", parameters_.angle);
    }
    CloseWithOk();
}

}  // namespace curves

// The code argument is unused; RunCurveExport shows the dialog with the origin, tolerance and
// host.
CURVES_EXPORT int32_t DPolygon(int32_t /*code*/, double originX, double tolerance, double originY,
                               CProfileHost* host) {
    return curves::RunCurveExport<curves::CDPolygon>(originX, tolerance, originY, host);
}
