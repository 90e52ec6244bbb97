#include "Curves/ui/spiral_dialog.h"

#include <QLineEdit>

#include "Curves/curve_profile.h"
#include "Curves/curves_module.h"
#include "Curves/ui/curve_export.h"
#include "Curves/ui/curve_pictures.h"

namespace curves {

namespace {
constexpr const char16_t* kSection = u"Spiral";
}

CDSpiral::CDSpiral(QWidget* parent) : CCurveDialog(QStringLiteral("阿基米德螺线参数设置"), parent) {
    SetPicture(PaintSpiralPicture);
    startAngleEdit_ = AddEdit(kIdcStartAngle, QStringLiteral("起始点角度"));
    startRadiusEdit_ = AddEdit(kIdcStartRadius, QStringLiteral("起始点半径"));
    endAngleEdit_ = AddEdit(kIdcEndAngle, QStringLiteral("终止点角度"));
    endRadiusEdit_ = AddEdit(kIdcEndRadius, QStringLiteral("终止点半径"));
    const auto watch = [this](QLineEdit* edit, double& value) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit, &value] { OnEditChange(edit, value); });
    };
    watch(startAngleEdit_, parameters_.a1);
    watch(startRadiusEdit_, parameters_.r1);
    watch(endAngleEdit_, parameters_.a2);
    watch(endRadiusEdit_, parameters_.r2);
}

void CDSpiral::OnInitDialog() {
    ReadProfileDouble(Host(), kSection, u"a1", parameters_.a1);
    ReadProfileDouble(Host(), kSection, u"r1", parameters_.r1);
    ReadProfileDouble(Host(), kSection, u"a2", parameters_.a2);
    ReadProfileDouble(Host(), kSection, u"r2", parameters_.r2);
    WriteEdit(startAngleEdit_, parameters_.a1);
    WriteEdit(startRadiusEdit_, parameters_.r1);
    WriteEdit(endAngleEdit_, parameters_.a2);
    WriteEdit(endRadiusEdit_, parameters_.r2);
    initialised_ = true;
}

void CDSpiral::OnEditChange(QLineEdit* edit, double& value) {
    if (ReadEdit(edit, value)) {
        modified_ = true;
    }
}

void CDSpiral::OnOK() {
    const Generated result = GenerateSpiral(CurvesLayer(), parameters_);
    if (!result.built) {
        if (!result.message.empty()) {
            ShowRefusal(result.message);
        }
        return;
    }
    if (modified_) {
        WriteProfileDouble(Host(), kSection, u"a1", parameters_.a1);
        WriteProfileDouble(Host(), kSection, u"r1", parameters_.r1);
        WriteProfileDouble(Host(), kSection, u"a2", parameters_.a2);
        WriteProfileDouble(Host(), kSection, u"r2", parameters_.r2);
    }
    CloseWithOk();
}

}  // namespace curves

CURVES_EXPORT int32_t DSpiral(int32_t /*code*/, double originX, double tolerance, double originY,
                              CProfileHost* host) {
    return curves::RunCurveExport<curves::CDSpiral>(originX, tolerance, originY, host);
}
