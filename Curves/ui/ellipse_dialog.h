/*
 * Declares the ellipse dialog: control ids for its three boxes, the init and OK handlers it
 * overrides from the curve dialog, and read-only access to the parameters it edits.
 */
#pragma once

#include "Curves/ellipse.h"
#include "Curves/ui/curve_dialog.h"

namespace curves {

class CDEllipse : public CCurveDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 1000;
    static constexpr int kIdcAngle = 1000;
    static constexpr int kIdcXHalf = 1001;
    static constexpr int kIdcYHalf = 1002;

    explicit CDEllipse(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    const EllipseParameters& Parameters() const { return parameters_; }

  private:
    EllipseParameters parameters_;
};

}  // namespace curves
