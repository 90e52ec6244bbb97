#pragma once
// The code settings page of the system settings dialog: the values of table st2.

#include <QWidget>
#include <string>

class CAdoDatabase;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace wedm {
class Notifier;
}

namespace jq {

class CSysSettings;

class CCodeSetting : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kIdd = 222;
    static constexpr int kIdcDefaultFolder = 1106;
    static constexpr int kIdcBrowseFolder = 1151;
    static constexpr int kIdcMaxArcRadius = 1141;
    static constexpr int kIdcFitPrecision = 1130;
    static constexpr int kIdcOptimisePrecision = 1158;
    static constexpr int kIdcMax4BRadius = 1179;
    static constexpr int kIdcLineNumberFormat = 1111;
    static constexpr int kIdcFileFormat = 1225;
    static constexpr int kIdcKeepZeros = 3008;
    static constexpr int kIdcTempFile = 1264;

    CCodeSetting(CSysSettings& settings, CAdoDatabase& db, wedm::Notifier& notifier,
                 QWidget* parent = nullptr);
    ~CCodeSetting() override;

    // "缺省值": the record takes the defaults at once, the page shows them.
    void SetDefaults();
    // The owner's OK. Nothing happens unless something changed. false when the page's data
    // check refused an entry (nothing is stored) or the table could not be written (the
    // operator is told); the dialog then stays open.
    bool SaveSettings();

    // Page values.
    int fileFormat = 0;
    double de = 0.0;  // mm, the record holds it times 1000
    double mr = 0.0;
    double dp = 0.0;
    double mrf = 0.0;
    std::u16string lineNumberFormat;
    int ready = 0;
    int changed = 0;

  private:
    void OnInitDialog();
    // Values to the controls (false) or back (true); false when an entry is refused.
    bool DoDataExchange(bool save);
    void OnChanged();
    void OnBrowseFolder();

    CSysSettings& settings_;
    CAdoDatabase& db_;
    wedm::Notifier& notifier_;
    QLineEdit* folder_ = nullptr;
    QLineEdit* maxArcRadius_ = nullptr;
    QLineEdit* fitPrecision_ = nullptr;
    QLineEdit* optimisePrecision_ = nullptr;
    QLineEdit* max4BRadius_ = nullptr;
    QLineEdit* lineNumberFormat_ = nullptr;
    QComboBox* fileFormat_ = nullptr;
    QCheckBox* keepZeros_ = nullptr;
    QCheckBox* tempFile_ = nullptr;
};

}  // namespace jq
