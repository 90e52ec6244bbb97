#include "Curves/ui/ellipse_dialog.h"

#include <QLineEdit>

#include "Curves/curve_profile.h"
#include "Curves/curves_module.h"
#include "Curves/ui/curve_export.h"
#include "Curves/ui/curve_pictures.h"

namespace curves {

namespace {
constexpr const char16_t* kSection = u"Ellipse";
}

CDEllipse::CDEllipse(QWidget* parent) : CCurveDialog(QStringLiteral("椭圆参数设置"), parent) {
    SetPicture(PaintEllipsePicture);
    angleEdit_ = AddEdit(kIdcAngle, QStringLiteral("旋转角度"));
    xHalfEdit_ = AddEdit(kIdcXHalf, QStringLiteral("长半轴"));
    yHalfEdit_ = AddEdit(kIdcYHalf, QStringLiteral("短半轴"));
    connect(angleEdit_, &QLineEdit::textChanged, this,
            [this] { OnEditChange(angleEdit_, parameters_.angle); });
    connect(xHalfEdit_, &QLineEdit::textChanged, this,
            [this] { OnEditChange(xHalfEdit_, parameters_.xHalf); });
    connect(yHalfEdit_, &QLineEdit::textChanged, this,
            [this] { OnEditChange(yHalfEdit_, parameters_.yHalf); });
}

void CDEllipse::OnInitDialog() {
    ReadProfileDouble(Host(), kSection, u"angle", parameters_.angle);
    ReadProfileDouble(Host(), kSection, u"xhalf", parameters_.xHalf);
    ReadProfileDouble(Host(), kSection, u"yhalf", parameters_.yHalf);
    WriteEdit(angleEdit_, parameters_.angle);
    WriteEdit(xHalfEdit_, parameters_.xHalf);
    WriteEdit(yHalfEdit_, parameters_.yHalf);
    initialised_ = true;
}

void CDEllipse::OnEditChange(QLineEdit* edit, double& value) {
    if (ReadEdit(edit, value)) {
        modified_ = true;
    }
}

void CDEllipse::OnOK() {
    const Generated result = GenerateEllipse(CurvesLayer(), parameters_);
    if (!result.built) {
        ShowRefusal(result.message);
        return;
    }
    if (modified_) {
        WriteProfileDouble(Host(), kSection, u"angle", parameters_.angle);
        WriteProfileDouble(Host(), kSection, u"xhalf", parameters_.xHalf);
        WriteProfileDouble(Host(), kSection, u"yhalf", parameters_.yHalf);
    }
    CloseWithOk();
}

}  // namespace curves

CURVES_EXPORT int32_t DEllipse(int32_t /*code*/, double originX, double tolerance, double originY,
                               CProfileHost* host) {
    return curves::RunCurveExport<curves::CDEllipse>(originX, tolerance, originY, host);
}
