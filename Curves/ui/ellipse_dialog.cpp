/*
 * Sets up the ellipse dialog and its exported entry point. The constructor ties three number boxes
 * and a picture to the rotation angle and half-axes in parameters_. OnInitDialog loads the saved
 * entries of the Ellipse section and shows them. OnOK generates the ellipse into the curves layer
 * and, only if that succeeds, saves the entries when modified_ and closes.
 */
#include "Curves/ui/ellipse_dialog.h"

#include "Curves/curves_module.h"
#include "Curves/ui/curve_export.h"
#include "Curves/ui/curve_pictures.h"

namespace curves {

namespace {
constexpr const char16_t* kSection = u"Ellipse";
}

CDEllipse::CDEllipse(QWidget* parent) : CCurveDialog(QStringLiteral("椭圆参数设置"), parent) {
    SetPicture(PaintEllipsePicture);
    AddDoubleEdit(kIdcAngle, QStringLiteral("旋转角度"), u"angle", parameters_.angle);
    AddDoubleEdit(kIdcXHalf, QStringLiteral("长半轴"), u"xhalf", parameters_.xHalf);
    AddDoubleEdit(kIdcYHalf, QStringLiteral("短半轴"), u"yhalf", parameters_.yHalf);
}

void CDEllipse::OnInitDialog() {
    ReadDoubleEntries(kSection);
    ShowDoubleEntries();
    initialised_ = true;
}

void CDEllipse::OnOK() {
    const Generated result = GenerateEllipse(CurvesLayer(), parameters_);
    if (!result.built) {
        ShowRefusal(result.message);
        return;
    }
    // A refused generation has already returned, so the dialog stays open and nothing is written.
    if (modified_) {
        WriteDoubleEntries(kSection);
    }
    CloseWithOk();
}

}  // namespace curves

CURVES_EXPORT int32_t DEllipse(int32_t /*code*/, double originX, double tolerance, double originY,
                               CProfileHost* host) {
    return curves::RunCurveExport<curves::CDEllipse>(originX, tolerance, originY, host);
}
