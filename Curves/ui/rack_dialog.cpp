/*
 * Runs the rack dialog: teeth, pressure angle, module, addendum and clearance coefficients, and
 * the root and tip fillet radii. The profile supplies teeth, module, pressure angle and tip radius
 * under the keys "z", "moudle", "gear1" and "r2"; the root fillet is never stored but set to 0.29
 * times the module on opening and on each module change. The teeth box has no change handler and
 * is read only at OK, which builds the rack and, on success, saves those four when modified and
 * closes.
 */
#include "Curves/ui/rack_dialog.h"

#include <QGridLayout>
#include <QLineEdit>

#include "Curves/curve_profile.h"
#include "Curves/curves_module.h"
#include "Curves/edit_number.h"
#include "Curves/ui/curve_export.h"
#include "Curves/ui/curve_pictures.h"

namespace curves {

namespace {
constexpr const char16_t* kSection = u"Rack";
// Example: a module of 2 gives a root fillet of 0.58.
constexpr double kRootFilletPerModule = 0.29;
}  // namespace

CDRack::CDRack(QWidget* parent) : CCurveDialog(QStringLiteral("齿条参数设置"), parent) {
    SetPicture(PaintRackPicture);
    QGridLayout* basics = AddGroup(QStringLiteral("基本参数"));
    teethEdit_ = AddEdit(kIdcTeeth, QStringLiteral("齿数    "), basics);
    alphaEdit_ = AddEdit(kIdcPressureAngle, QStringLiteral("压力角"), basics);
    moduleEdit_ = AddEdit(kIdcModule, QStringLiteral("模数"), basics);
    addendumEdit_ = AddEdit(kIdcAddendum, QStringLiteral("齿顶高系数"), basics);
    clearanceEdit_ = AddEdit(kIdcClearance, QStringLiteral("齿顶隙系数"), basics);
    rootFilletEdit_ = AddEdit(kIdcRootFillet, QStringLiteral("齿根圆弧半径"), basics);
    tipRoundingEdit_ = AddEdit(kIdcTipRounding, QStringLiteral("齿顶圆弧半径"), basics);
    const std::pair<QLineEdit*, double*> values[] = {
        {alphaEdit_, &parameters_.alpha},    {addendumEdit_, &parameters_.ha},
        {clearanceEdit_, &parameters_.c},    {rootFilletEdit_, &parameters_.rf},
        {tipRoundingEdit_, &parameters_.ra},
    };
    for (const auto& [edit, value] : values) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit = edit, value = value] { OnEditChange(edit, *value); });
    }
    connect(moduleEdit_, &QLineEdit::textChanged, this, &CDRack::OnModuleChange);
}

void CDRack::OnInitDialog() {
    int32_t teeth = static_cast<int32_t>(parameters_.z);
    ReadProfileInt(Host(), kSection, u"z", teeth);
    parameters_.z = static_cast<uint32_t>(teeth);
    ReadProfileDouble(Host(), kSection, u"moudle", parameters_.m);
    ReadProfileDouble(Host(), kSection, u"gear1", parameters_.alpha);
    ReadProfileDouble(Host(), kSection, u"r2", parameters_.ra);
    // Set from the module rather than read, so a typed root fillet lasts only until the next
    // module change or the dialog closes.
    parameters_.rf = kRootFilletPerModule * parameters_.m;
    WriteEdit(moduleEdit_, parameters_.m);
    WriteEdit(alphaEdit_, parameters_.alpha);
    WriteEdit(addendumEdit_, parameters_.ha);
    WriteEdit(clearanceEdit_, parameters_.c);
    WriteEdit(rootFilletEdit_, parameters_.rf);
    WriteEdit(tipRoundingEdit_, parameters_.ra);
    teethEdit_->setText(QString::number(parameters_.z));
    initialised_ = true;
}

void CDRack::OnEditChange(QLineEdit* edit, double& value) {
    if (ReadEdit(edit, value)) {
        modified_ = true;
    }
}

void CDRack::OnModuleChange() {
    if (!ReadEdit(moduleEdit_, parameters_.m)) {
        return;
    }
    parameters_.rf = kRootFilletPerModule * parameters_.m;
    // The fillet box is written with initialised_ cleared so its own handler does not run for it;
    // parameters_.rf already holds the value.
    initialised_ = false;
    WriteEdit(rootFilletEdit_, parameters_.rf);
    initialised_ = true;
    modified_ = true;
}

bool CDRack::ExchangeTeeth() {
    unsigned long teeth = 0;
    // Zero and unreadable text share the positive-integer prompt; only a readable count above
    // kMaxRackTeeth gets the range prompt.
    if (!ParseEditCount(teethEdit_->text().toStdString(), teeth) || teeth == 0) {
        ShowRefusal(kPositiveIntegerPrompt);
        return false;
    }
    if (teeth > kMaxRackTeeth) {
        ShowRefusal(RackTeethRangePrompt());
        return false;
    }
    parameters_.z = static_cast<uint32_t>(teeth);
    return true;
}

void CDRack::OnOK() {
    // A teeth count that cannot be read stops here, before anything is built or shifted.
    if (!ExchangeTeeth()) {
        return;
    }
    // ha and c go into the build but are neither loaded nor saved, so each opening starts them
    // from what RackParameters holds.
    const Generated result = GenerateRack(CurvesLayer(), parameters_);
    if (!result.built) {
        ShowRefusal(result.message);
        return;
    }
    if (modified_) {
        WriteProfileInt(Host(), kSection, u"z", static_cast<int32_t>(parameters_.z));
        WriteProfileDouble(Host(), kSection, u"moudle", parameters_.m);
        WriteProfileDouble(Host(), kSection, u"gear1", parameters_.alpha);
        WriteProfileDouble(Host(), kSection, u"r2", parameters_.ra);
    }
    CloseWithOk();
}

}  // namespace curves

CURVES_EXPORT int32_t DRack(int32_t /*code*/, double originX, double tolerance, double originY,
                            CProfileHost* host) {
    return curves::RunCurveExport<curves::CDRack>(originX, tolerance, originY, host);
}
