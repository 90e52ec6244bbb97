/*
 * Declares the rack dialog, its control ids, and the parameters its edits fill.
 */
#pragma once

#include "Curves/rack.h"
#include "Curves/ui/curve_dialog.h"

namespace curves {

class CDRack : public CCurveDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 196;
    static constexpr int kIdcTeeth = 1134;
    static constexpr int kIdcPressureAngle = 1012;
    static constexpr int kIdcModule = 1011;
    static constexpr int kIdcAddendum = 1099;
    static constexpr int kIdcClearance = 1094;
    static constexpr int kIdcRootFillet = 1014;
    static constexpr int kIdcTipRounding = 1015;

    explicit CDRack(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    const RackParameters& Parameters() const { return parameters_; }

  private:
    void OnEditChange(QLineEdit* edit, double& value);
    // Rereads the module and resets the root fillet to 0.29 times it.
    void OnModuleChange();
    // Reads the teeth box; false, with the message shown, when it holds no positive integer.
    bool ExchangeTeeth();

    // Teeth, module, pressure angle, coefficients and fillet radii passed to GenerateRack.
    RackParameters parameters_;
    // Read only by ExchangeTeeth at OK; no change handler is attached.
    QLineEdit* teethEdit_;
    QLineEdit* alphaEdit_;
    QLineEdit* moduleEdit_;
    QLineEdit* addendumEdit_;
    QLineEdit* clearanceEdit_;
    QLineEdit* rootFilletEdit_;
    QLineEdit* tipRoundingEdit_;
};

}  // namespace curves
