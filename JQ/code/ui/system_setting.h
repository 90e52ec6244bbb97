#pragma once
// The system settings dialog "系统设置" with its general, code and quick-menu pages.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <string>

#include "wedm/pikmor.h"

class CAdoDatabase;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QTabWidget;

namespace wedm {
class Notifier;
}

namespace jq {

class CCodeSetting;
class CSysSettings;

class CStdSetting : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kIdd = 221;
    static constexpr int kIdcPickBox = 1129;
    static constexpr int kIdcPickBoxSample = 3009;
    static constexpr int kIdcClickSlip = 1289;
    static constexpr int kIdcStyle = 1165;
    static constexpr int kIdcCurveFit = 1172;
    static constexpr int kIdcCadBreak = 1266;
    static constexpr int kIdcFirstSubItem = 1261;

    // thumbDDX: the preview library's binding export, for the pick-box sample; may be null.
    CStdSetting(CSysSettings& settings, CAdoDatabase& db, wedm::Notifier& notifier,
                ThumbDDXFunction thumbDDX = nullptr, QWidget* parent = nullptr);
    // The preview box showing the pick-box sample; null without the preview library.
    wedm::PicBoxHead* SampleBox() const { return boxWidget_ != nullptr ? box_ : nullptr; }

    // Stores the page when it changed; false when the table could not be written.
    bool Save();
    void Defaults();

    double curveFit = 0.02;
    int initialised = 0;
    int modified = 0;

  private:
    // The slider let go, or moved by a key, the wheel or a click: the record takes the size.
    void OnPickBoxChosen(int size);
    void OnClickSlipChanged();
    void OnCurveFitChanged();
    void OnChoice();
    // Puts a text into an edit without taking it as typed.
    void SetQuietly(QLineEdit* edit, const QString& text);
    void ShowSample();

    CSysSettings& settings_;
    CAdoDatabase& db_;
    wedm::Notifier& notifier_;
    QSlider* pickBox_ = nullptr;
    QLabel* sample_ = nullptr;
    wedm::PicBoxHead* box_ = nullptr;
    // The box is one per process and goes with the widget it is bound to.
    QPointer<QWidget> boxWidget_;
    QLineEdit* clickSlip_ = nullptr;
    QComboBox* style_ = nullptr;
    QLineEdit* curveFit_ = nullptr;
    QCheckBox* cadBreak_ = nullptr;
    QCheckBox* firstSubItem_ = nullptr;
    bool filling_ = false;
};

class CRMenuSetting : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kIdd = 223;
    static constexpr int kIdcEnabled = 1232;
    static constexpr int kIdcAvailable = 1184;
    static constexpr int kIdcChosen = 1185;
    static constexpr int kIdcAdd = 1186;
    static constexpr int kIdcRemove = 1187;
    static constexpr int kIdcUp = 1152;
    static constexpr int kIdcDown = 1153;
    static constexpr char16_t kDefaultMenu[] = u"BCDAEAIFAGAH";

    CRMenuSetting(CSysSettings& settings, CAdoDatabase& db, QWidget* parent = nullptr);

    // Stores the page when it changed; false when the table could not be written.
    bool Save();
    void Defaults();
    void FillLists();

    std::u16string working;
    int modified = 0;
    int initialised = 0;

  private:
    void OnAdd();
    void OnRemove();
    void OnUp();
    void OnDown();
    // Lowest and highest selected row of the chosen list; false when none is selected.
    bool SelectedBlock(int& first, int& last) const;

    CSysSettings& settings_;
    CAdoDatabase& db_;
    QCheckBox* enabled_ = nullptr;
    QListWidget* available_ = nullptr;
    QListWidget* chosen_ = nullptr;
};

class CSetting : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 220;
    static constexpr int kIdcTab = 1223;
    static constexpr int kIdcDefaults = 1142;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    CSetting(CSysSettings& settings, CAdoDatabase& db, wedm::Notifier& notifier,
             QWidget* parent = nullptr, ThumbDDXFunction thumbDDX = nullptr);

    CStdSetting& GeneralPage() { return *general_; }
    CCodeSetting& CodePage() { return *code_; }
    CRMenuSetting& MenuPage() { return *menu_; }

    // OK: every page stores what changed; the dialog stays open on the page that refuses an
    // entry or cannot be stored, and a failed store is told to the operator.
    void accept() override;
    void OnDefaults();

  private:
    wedm::Notifier& notifier_;
    QTabWidget* tab_ = nullptr;
    CStdSetting* general_ = nullptr;
    CCodeSetting* code_ = nullptr;
    CRMenuSetting* menu_ = nullptr;
};

// The settings command: runs the dialog modally; QDialog::Accepted after OK.
int RunSystemSettingsDialog(CSysSettings& settings, CAdoDatabase& db, wedm::Notifier& notifier,
                            QWidget* parent);

}  // namespace jq
