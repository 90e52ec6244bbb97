/*
 * Declares the spiral dialog, its control ids, and the parameters that AddDoubleEdit binds to its
 * four edits.
 */
#pragma once

#include "Curves/spiral.h"
#include "Curves/ui/curve_dialog.h"

namespace curves {

class CDSpiral : public CCurveDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 182;
    static constexpr int kIdcStartAngle = 1100;
    static constexpr int kIdcStartRadius = 1101;
    static constexpr int kIdcEndRadius = 1102;
    static constexpr int kIdcEndAngle = 1103;

    explicit CDSpiral(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    const SpiralParameters& Parameters() const { return parameters_; }

  private:
    // Start and end angle and radius; passed to GenerateSpiral at OK.
    SpiralParameters parameters_;
};

}  // namespace curves
