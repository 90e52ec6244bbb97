/*
 * Declares the parabola dialog with its two groups of edits and the two descriptions of the curve
 * they show.
 */
#pragma once

#include "Curves/parabola.h"
#include "Curves/ui/curve_dialog.h"

namespace curves {

class CDParabola : public CCurveDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 195;
    static constexpr int kIdcFocal = 1169;
    static constexpr int kIdcT1 = 1170;
    static constexpr int kIdcT2 = 1171;
    static constexpr int kIdcL1 = 12006;
    static constexpr int kIdcL2 = 12007;
    static constexpr int kIdcY2 = 12008;

    explicit CDParabola(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    const ParabolaParameters& Parameters() const { return parameters_; }
    const ParabolaDimensions& Dimensions() const { return dimensions_; }

  private:
    // Writes an edit without running its change handler; leaves the dialog initialised.
    void SetEdit(QLineEdit* edit, double value);
    // Pushes the first group's values into the second: dimensions_ and its three edits.
    void DeriveFromFirstWay();
    void OnFocalChange();
    void OnParameterChange(QLineEdit* edit, double& value);
    void OnDimensionChange(QLineEdit* edit, double& value);

    // The first way, dk, t1 and t2; the one generated from and stored in the profile.
    ParabolaParameters parameters_;
    // The second way, rebuilt from parameters_ and turned back into it when a dimension is typed.
    ParabolaDimensions dimensions_;
    QLineEdit* focalEdit_;
    QLineEdit* t1Edit_;
    QLineEdit* t2Edit_;
    QLineEdit* l1Edit_;
    QLineEdit* l2Edit_;
    QLineEdit* y2Edit_;
};

}  // namespace curves
