/*
 * Declares the involute dialog, its control ids, and the parameters its edits fill and OnOK
 * generates from.
 */
#pragma once

#include "Curves/involute.h"
#include "Curves/ui/curve_dialog.h"

namespace curves {

class CDInvolute : public CCurveDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 183;
    static constexpr int kIdcBaseRadius = 1104;
    static constexpr int kIdcStartAngle = 1100;
    static constexpr int kIdcEndAngle = 1103;

    explicit CDInvolute(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    const InvoluteParameters& Parameters() const { return parameters_; }

  private:
    void OnEditChange(QLineEdit* edit, double& value);

    // Loaded from the profile on opening and kept in step with the three edits by their change
    // handlers.
    InvoluteParameters parameters_;
    QLineEdit* radiusEdit_;
    QLineEdit* startEdit_;
    QLineEdit* endEdit_;
};

}  // namespace curves
