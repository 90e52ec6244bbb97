#pragma once
// The two-step gear wizard: the first page takes the basic gear data, the second the fillets,
// the teeth to draw and the start angle; confirming the second page builds the outline.

#include <QWidget>

#include "Curves/gear_data.h"
#include "Curves/gear_outline.h"
#include "Curves/ui/curve_dialog.h"

class QCheckBox;
class QGridLayout;
class QPushButton;
class QRadioButton;

namespace curves {

class CDGear;

// First page: teeth, gear kind, pressure angle, module, profile shift, and either the
// coefficients or the diameters.
class CDGearA : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kIdd = 197;
    static constexpr int kIdcTeeth = 1134;
    static constexpr int kIdcExternal = 1003;
    static constexpr int kIdcInternal = 1004;
    static constexpr int kIdcCoefficientMode = 1005;
    static constexpr int kIdcDiameterMode = 1006;
    static constexpr int kIdcPressureAngle = 1012;
    static constexpr int kIdcModule = 1011;
    static constexpr int kIdcProfileShift = 1068;
    static constexpr int kIdcAddendum = 1099;
    static constexpr int kIdcClearance = 1094;
    static constexpr int kIdcTipDiameter = 1007;
    static constexpr int kIdcRootDiameter = 1008;

    explicit CDGearA(CDGear* wizard);

    void OnInitDialog();
    // Completes the pair the mode does not enter, shows it, and marks the page modified.
    void Recalculate() { Recalculate(mode_); }
    void Recalculate(int mode);
    void SaveProfile();
    // Reads the teeth box; false, with the message shown, when it is not 3 to 60000.
    bool ExchangeTeeth();
    // Puts the page in coefficient mode as choosing it does.
    void ChooseCoefficientMode();
    // Writes the given values into their boxes without running their handlers.
    void ShowValue(int id, double value);

    GearData& Data() { return data_; }
    int Mode() const { return mode_; }
    bool Modified() const { return modified_; }
    QLineEdit* Edit(int id) const;
    QRadioButton* Radio(int id) const;

  private:
    QLineEdit* AddEdit(QGridLayout* grid, int id, const QString& label);
    QRadioButton* AddRadio(QGridLayout* grid, int row, int column, int id, const QString& label);
    void OnKind(bool external);
    void OnMode(int mode);
    void OnEditChange(int id);
    void EnableModeBoxes();
    double* Value(int id);

    CDGear* wizard_;
    GearData data_;
    int mode_ = kCoefficientMode;
    bool modified_ = false;
    bool initialised_ = false;
};

// Second page: fillet radii, teeth to draw and the start angle.
class CDGearB : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kIdd = 198;
    static constexpr int kIdcTipFillet = 1014;
    static constexpr int kIdcRootFillet = 1015;
    static constexpr int kIdcEffectiveTeeth = 1017;
    static constexpr int kIdcStartAngle = 1000;

    explicit CDGearB(CDGear* wizard);

    void OnInitDialog() { initialised_ = true; }
    // Run at every "下一步": the fillet that the gear kind uses gets 0.33 times the module.
    void PrepareFillets();
    // Reads the effective teeth box; false, with the message shown, when it holds no count.
    bool ExchangeTeeth();

    uint32_t effectiveTeeth = 1;
    bool external = true;
    double module = 2;
    double tipFillet = 0;
    double rootFillet = 0;
    double startAngle = 0;

    QLineEdit* Edit(int id) const;

  private:
    QLineEdit* AddEdit(QGridLayout* grid, int id, const QString& label);
    void OnEditChange(QLineEdit* edit, double& value);

    CDGear* wizard_;
    bool initialised_ = false;
};

class CDGear : public CCurveDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 181;
    static constexpr int kIdcStandard = 1096;
    static constexpr int kIdcBack = 1018;

    explicit CDGear(QWidget* parent = nullptr);

    void OnInitDialog() override;
    // "下一步" on the first page, "确定" on the second.
    void OnOK() override;
    // "上一步".
    void OnBack();

    void UncheckStandard();

    CDGearA& PageA() { return *pageA_; }
    CDGearB& PageB() { return *pageB_; }
    int Step() const { return step_; }
    bool Standard() const { return standard_; }
    QCheckBox* StandardBox() const { return standardBox_; }
    QPushButton* BackButton() const { return backButton_; }
    QPushButton* NextButton() const { return nextButton_; }

    void Refuse(std::u16string_view text) { ShowRefusal(text); }

  private:
    void OnStandard();
    void Build();

    CDGearA* pageA_;
    CDGearB* pageB_;
    QCheckBox* standardBox_;
    QPushButton* backButton_;
    QPushButton* nextButton_;
    bool standard_ = true;
    int step_ = 0;
};

}  // namespace curves
