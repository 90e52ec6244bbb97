/*
 * Declares the polygon dialog, its control ids, and the parameters it builds from.
 */
#pragma once

#include "Curves/polygon.h"
#include "Curves/ui/curve_dialog.h"

class QRadioButton;

namespace curves {

class CDPolygon : public CCurveDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 12000;
    static constexpr int kIdcSides = 1088;
    static constexpr int kIdcCircumscribed = 12001;
    static constexpr int kIdcInscribed = 12002;
    static constexpr int kIdcSideLength = 12003;
    static constexpr int kIdcAngle = 12004;
    static constexpr int kIdcSize = 12005;

    explicit CDPolygon(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    const PolygonParameters& Parameters() const { return parameters_; }
    // Looks up a radio by its object name, "radio" followed by the id; null when no radio has that
    // id.
    QRadioButton* Radio(int id) const;

  private:
    // Reads the side count from its edit and checks its range; the prompts are refusals.
    bool DoDataExchange();
    // Stores the clicked radio's size type once the dialog is initialised.
    void OnRadio(int32_t type);
    void OnSidesChange();
    void OnNumberChange(QLineEdit* edit, double& value);

    // Side count, size type, size and start angle, loaded on opening and saved after a built
    // polygon.
    PolygonParameters parameters_;
    QLineEdit* sidesEdit_;
    QLineEdit* angleEdit_;
    QLineEdit* sizeEdit_;
    QRadioButton* circumscribed_;
    QRadioButton* inscribed_;
    QRadioButton* sideLength_;
};

}  // namespace curves
