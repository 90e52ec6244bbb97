/*
 * Runs the parabola dialog, whose two groups describe one curve in two ways: dk (entered as half
 * its value), t1 and t2, or the dimensions L1, L2 and y2. A change in either group recomputes the
 * other and writes it with SetEdit, so the two groups do not keep rewriting each other through
 * their handlers. OnInitDialog loads the first way from the "Parabola" profile section, derives
 * the second and marks the dialog modified. OK builds from the first way, and only a built curve
 * saves it and closes.
 */
#include "Curves/ui/parabola_dialog.h"

#include <QLineEdit>

#include "Curves/curve_profile.h"
#include "Curves/curves_module.h"
#include "Curves/ui/curve_export.h"
#include "Curves/ui/curve_pictures.h"

namespace curves {

namespace {
constexpr const char16_t* kSection = u"Parabola";
}

CDParabola::CDParabola(QWidget* parent) : CCurveDialog(QStringLiteral("抛物线参数设置"), parent) {
    SetPicture(PaintParabolaPicture);
    QGridLayout* first = AddGroup(QStringLiteral("参数一"));
    focalEdit_ = AddEdit(kIdcFocal, QStringLiteral("准距"), first);
    t1Edit_ = AddEdit(kIdcT1, QStringLiteral("起始参数(t1)"), first);
    t2Edit_ = AddEdit(kIdcT2, QStringLiteral("终止参数(t2)"), first);
    QGridLayout* second = AddGroup(QStringLiteral("参数二"));
    l1Edit_ = AddEdit(kIdcL1, QStringLiteral("尺寸(L1)"), second);
    l2Edit_ = AddEdit(kIdcL2, QStringLiteral("尺寸(L2)"), second);
    y2Edit_ = AddEdit(kIdcY2, QStringLiteral("t2点y坐标"), second);

    connect(focalEdit_, &QLineEdit::textChanged, this, [this] { OnFocalChange(); });
    connect(t1Edit_, &QLineEdit::textChanged, this,
            [this] { OnParameterChange(t1Edit_, parameters_.t1); });
    connect(t2Edit_, &QLineEdit::textChanged, this,
            [this] { OnParameterChange(t2Edit_, parameters_.t2); });
    connect(l1Edit_, &QLineEdit::textChanged, this,
            [this] { OnDimensionChange(l1Edit_, dimensions_.L1); });
    connect(l2Edit_, &QLineEdit::textChanged, this,
            [this] { OnDimensionChange(l2Edit_, dimensions_.L2); });
    connect(y2Edit_, &QLineEdit::textChanged, this,
            [this] { OnDimensionChange(y2Edit_, dimensions_.y2); });
}

void CDParabola::SetEdit(QLineEdit* edit, double value) {
    initialised_ = false;
    WriteEdit(edit, value);
    // Ends true whatever it was before, so after the first DeriveFromFirstWay in OnInitDialog the
    // later plain writes run their handlers.
    initialised_ = true;
}

// Recomputes L1, L2 and y2 from dk, t1 and t2 and shows them, leaving the first group's edits
// untouched.
void CDParabola::DeriveFromFirstWay() {
    dimensions_ = DimensionsFromParameters(parameters_);
    SetEdit(l1Edit_, dimensions_.L1);
    SetEdit(l2Edit_, dimensions_.L2);
    SetEdit(y2Edit_, dimensions_.y2);
}

void CDParabola::OnInitDialog() {
    ReadProfileDouble(Host(), kSection, u"dk", parameters_.dk);
    ReadProfileDouble(Host(), kSection, u"t1", parameters_.t1);
    ReadProfileDouble(Host(), kSection, u"t2", parameters_.t2);
    DeriveFromFirstWay();
    // OK always stores the values shown.
    modified_ = true;
    // The dialog counts as initialised already, so each write runs its change handler and
    // the values are read back as the edits show them.
    WriteEdit(focalEdit_, parameters_.dk / 2);
    WriteEdit(t1Edit_, parameters_.t1);
    WriteEdit(t2Edit_, parameters_.t2);
    WriteEdit(l1Edit_, dimensions_.L1);
    WriteEdit(l2Edit_, dimensions_.L2);
    WriteEdit(y2Edit_, dimensions_.y2);
    initialised_ = true;
}

// The focal box shows half of dk: typing 5 stores 10 in dk, and OnInitDialog shows a stored dk of
// 10 as 5.
void CDParabola::OnFocalChange() {
    if (!ReadEdit(focalEdit_, parameters_.dk)) {
        return;
    }
    parameters_.dk = 2 * parameters_.dk;
    DeriveFromFirstWay();
    modified_ = true;
}

void CDParabola::OnParameterChange(QLineEdit* edit, double& value) {
    if (!ReadEdit(edit, value)) {
        return;
    }
    DeriveFromFirstWay();
    modified_ = true;
}

// A changed dimension recomputes dk, t1 and t2; when ParametersFromDimensions refuses, no edit is
// rewritten and modified_ is left as it was.
void CDParabola::OnDimensionChange(QLineEdit* edit, double& value) {
    if (!ReadEdit(edit, value)) {
        return;
    }
    bool dkChanged = false;
    if (!ParametersFromDimensions(dimensions_, parameters_, dkChanged)) {
        return;
    }
    // The focal box is rewritten only when dk moved, so a dimension edit that keeps dk leaves what
    // was typed there alone.
    if (dkChanged) {
        SetEdit(focalEdit_, parameters_.dk / 2);
    }
    SetEdit(t1Edit_, parameters_.t1);
    SetEdit(t2Edit_, parameters_.t2);
    modified_ = true;
}

// Only dk, t1 and t2 are stored; the dimensions are derived from them again on the next opening.
void CDParabola::OnOK() {
    const Generated result = GenerateParabola(CurvesLayer(), parameters_);
    if (!result.built) {
        ShowRefusal(result.message);
        return;
    }
    if (modified_) {
        WriteProfileDouble(Host(), kSection, u"dk", parameters_.dk);
        WriteProfileDouble(Host(), kSection, u"t1", parameters_.t1);
        WriteProfileDouble(Host(), kSection, u"t2", parameters_.t2);
    }
    CloseWithOk();
}

}  // namespace curves

CURVES_EXPORT int32_t DParabola(int32_t /*code*/, double originX, double tolerance, double originY,
                                CProfileHost* host) {
    return curves::RunCurveExport<curves::CDParabola>(originX, tolerance, originY, host);
}
