/*
 * Runs the involute dialog: three edits bound to the base radius and the start and end angles,
 * filled from the "Involute" profile section when the dialog opens. Each edit change reads its
 * text into the matching parameter and marks the dialog modified. OK generates the curve first; a
 * refused build shows its message and keeps the dialog open, and only a built curve saves the
 * values, when modified, and closes.
 */
#include "Curves/ui/involute_dialog.h"

#include <QLineEdit>

#include "Curves/curve_profile.h"
#include "Curves/curves_module.h"
#include "Curves/ui/curve_export.h"
#include "Curves/ui/curve_pictures.h"

namespace curves {

namespace {
constexpr const char16_t* kSection = u"Involute";
}

CDInvolute::CDInvolute(QWidget* parent) : CCurveDialog(QStringLiteral("渐开线参数设置"), parent) {
    SetPicture(PaintInvolutePicture);
    radiusEdit_ = AddEdit(kIdcBaseRadius, QStringLiteral("基圆半径"));
    startEdit_ = AddEdit(kIdcStartAngle, QStringLiteral("起始角度"));
    endEdit_ = AddEdit(kIdcEndAngle, QStringLiteral("终止角度"));
    connect(radiusEdit_, &QLineEdit::textChanged, this,
            [this] { OnEditChange(radiusEdit_, parameters_.r); });
    connect(startEdit_, &QLineEdit::textChanged, this,
            [this] { OnEditChange(startEdit_, parameters_.a1); });
    connect(endEdit_, &QLineEdit::textChanged, this,
            [this] { OnEditChange(endEdit_, parameters_.a2); });
}

void CDInvolute::OnInitDialog() {
    ReadProfileDouble(Host(), kSection, u"r", parameters_.r);
    ReadProfileDouble(Host(), kSection, u"a1", parameters_.a1);
    ReadProfileDouble(Host(), kSection, u"a2", parameters_.a2);
    WriteEdit(radiusEdit_, parameters_.r);
    WriteEdit(startEdit_, parameters_.a1);
    WriteEdit(endEdit_, parameters_.a2);
    initialised_ = true;
}

void CDInvolute::OnEditChange(QLineEdit* edit, double& value) {
    if (ReadEdit(edit, value)) {
        modified_ = true;
    }
}

// Generation runs before saving, so values that build nothing never reach the profile.
void CDInvolute::OnOK() {
    const Generated result = GenerateInvolute(CurvesLayer(), parameters_);
    if (!result.built) {
        ShowRefusal(result.message);
        return;
    }
    if (modified_) {
        WriteProfileDouble(Host(), kSection, u"r", parameters_.r);
        WriteProfileDouble(Host(), kSection, u"a1", parameters_.a1);
        WriteProfileDouble(Host(), kSection, u"a2", parameters_.a2);
    }
    CloseWithOk();
}

}  // namespace curves

// The code argument is unused; the dialog is shown through RunCurveExport with the origin,
// tolerance and host.
CURVES_EXPORT int32_t DInvolute(int32_t /*code*/, double originX, double tolerance, double originY,
                                CProfileHost* host) {
    return curves::RunCurveExport<curves::CDInvolute>(originX, tolerance, originY, host);
}
