/*
 * Runs the Archimedean spiral dialog: the start and end angle and radius, each registered with
 * AddDoubleEdit under its profile key and parameter field, then read from the "Spiral" section,
 * shown, and later saved as one set. OK generates the spiral and, only when it is built, saves the
 * entries if modified and closes.
 */
#include "Curves/ui/spiral_dialog.h"

#include "Curves/curves_module.h"
#include "Curves/ui/curve_export.h"
#include "Curves/ui/curve_pictures.h"

namespace curves {

namespace {
constexpr const char16_t* kSection = u"Spiral";
}

CDSpiral::CDSpiral(QWidget* parent) : CCurveDialog(QStringLiteral("阿基米德螺线参数设置"), parent) {
    SetPicture(PaintSpiralPicture);
    AddDoubleEdit(kIdcStartAngle, QStringLiteral("起始点角度"), u"a1", parameters_.a1);
    AddDoubleEdit(kIdcStartRadius, QStringLiteral("起始点半径"), u"r1", parameters_.r1);
    AddDoubleEdit(kIdcEndAngle, QStringLiteral("终止点角度"), u"a2", parameters_.a2);
    AddDoubleEdit(kIdcEndRadius, QStringLiteral("终止点半径"), u"r2", parameters_.r2);
}

void CDSpiral::OnInitDialog() {
    ReadDoubleEntries(kSection);
    ShowDoubleEntries();
    initialised_ = true;
}

void CDSpiral::OnOK() {
    const Generated result = GenerateSpiral(CurvesLayer(), parameters_);
    if (!result.built) {
        // An end angle not beyond the start keeps the dialog open without a word.
        if (!result.message.empty()) {
            ShowRefusal(result.message);
        }
        return;
    }
    if (modified_) {
        WriteDoubleEntries(kSection);
    }
    CloseWithOk();
}

}  // namespace curves

// The code argument is unused; RunCurveExport shows the dialog with the origin, tolerance and
// host.
CURVES_EXPORT int32_t DSpiral(int32_t /*code*/, double originX, double tolerance, double originY,
                              CProfileHost* host) {
    return curves::RunCurveExport<curves::CDSpiral>(originX, tolerance, originY, host);
}
