#pragma once
// The link program's main dialog: the received code, the link pages, the handshake
// standard, the presets, and the start and stop of a transfer.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "Vostel/code_list.h"
#include "Vostel/link_ports.h"
#include "Vostel/link_presets.h"
#include "Vostel/link_settings.h"
#include "Vostel/serial_link.h"
#include "Vostel/transfer_session.h"
#include "Vostel/ui/button_ex.h"
#include "Vostel/ui/link_services.h"
#include "wedm/code_handoff.h"

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPoint;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace vostel {

class CAbout;
class CAnswer;
class CComX;
class CDlgPic;
class CSetting;
class CSynchro;
class LinkPage;

enum LinkTab { kAnswerTab = 0, kSynchroTab, kComXTab, kSettingTab, kAboutTab };

// The dialog's commands; each control, menu item and button carries its number as its
// object name.
namespace command {
inline constexpr int kCancel = 2;
inline constexpr int kTabs = 1000;
inline constexpr int kStart = 1018;
inline constexpr int kStandard = 1019;
inline constexpr int kPresets = 1021;
inline constexpr int kCodeList = 1034;
inline constexpr int kSkip = 32773;
inline constexpr int kResume = 32774;
inline constexpr int kSavePresetAs = 32792;
inline constexpr int kDeletePresets = 32793;
inline constexpr int kHidePauseNumbers = 32794;
inline constexpr int kShowPauseNumbers = 32795;
inline constexpr int kEditLine = 32900;
inline constexpr int kInsertPause = 32901;
inline constexpr int kInsertLine = 32902;
inline constexpr int kStartHere = 32904;
inline constexpr int kEndHere = 32905;
inline constexpr int kFirstPreset = 33000;
}  // namespace command

// The exit question while the settings have no name.
inline constexpr char16_t kSaveQuestion[] =
    u"你的参数设置还没有保存，传码通建议你总是将参数设   \n"
    u"置保存为一个直观的名字以便于记忆。要现在保存吗？";

class CVostelDlg : public QDialog {
  public:
    CVostelDlg(LinkServices services, LinkPresets& presets, QWidget* parent = nullptr);
    ~CVostelDlg() override;

    // The dialog's start-up: pages, the code the parameter names, the page shown last.
    // False when the presets cannot be read: the dialog then stays without pages and code.
    bool Initialise(const wedm::handoff::Parameter& parameter);

    // The start button; the cancel button while a transfer runs.
    void StartTransfer();
    void StopTransfer();
    bool Running() const { return running_; }

    // Fills the code list box from the code list.
    void FillCodeList();
    // The code list commands on the selected lines, or the line at the caret.
    void SkipSelected();
    void ResumeSelected();
    void StartHere();
    void EndHere();
    void InsertPause();
    void ShowPauseNumbers(bool shown);
    // Edits the line at the caret, or inserts a new line before it, through the code edit
    // dialog; false when nothing changed.
    bool EditLine(bool insert);
    // The background page's handshake test on the current port.
    void TestHandshake();
    // The presets menu's save-as (true when the settings were saved) and delete commands.
    bool SavePresetAs();
    void DeletePresets();

    CBCodeList& CodeList() { return list_; }
    LinkSettings& Settings() { return settings_; }
    LinkParameters& Parameters() { return parameters_; }
    int CurrentTab() const;
    void SelectTab(int tab);

    QListWidget* codeListBox = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* cancelButton = nullptr;
    CButtonEx* presetsButton = nullptr;
    QComboBox* standardCombo = nullptr;
    QLabel* standardLabel = nullptr;
    QLabel* statusField = nullptr;
    QLabel* presetField = nullptr;
    QTabBar* tabs = nullptr;
    CAnswer* answerPage = nullptr;
    CSynchro* synchroPage = nullptr;
    CComX* comPage = nullptr;
    CSetting* settingPage = nullptr;
    CAbout* aboutPage = nullptr;
    CDlgPic* trackingPage = nullptr;
    QMenu* presetsMenu = nullptr;

    // Button 2 and Esc: stops a running transfer, else leaves.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The context menu of the code list, at the global point.
    void OpenCodeListMenu(const QPoint& at);
    QMenu* MakeCodeListMenu();
    // Each link mode keeps its own values: leaving a mode keeps them, coming back brings them.
    void EnterMode(int mode);
    // Remembers the serial device by its name.
    void StoreComDevice(const std::string& device);
    void ShowTab(int tab);
    std::vector<size_t> SelectedLines() const;
    void OnStandardChanged(int index);
    void OnTick();
    void EndControls();
    void ReadProfile();
    void WriteProfile();
    LinkPage* PageOfTab(int tab) const;
    int Message(std::u16string_view text, int32_t type);

    LinkServices services_;
    LinkPresets& presets_;
    CBCodeList list_;
    LinkSettings settings_;
    LinkParameters parameters_;
    struct ModeValues {
        LinkSettings settings;
        int unnamed = 0;
        bool kept = false;
    };
    ModeValues modes_[3];
    std::string storedDevice_;
    // Section Setting as the profile gave it: at the end only what changed here is written,
    // so that what another run of the program stored meanwhile stays.
    LinkParameters storedParameters_;
    int storedZero_ = -1;
    int storedPage_ = -1;
    std::unique_ptr<TransferSession> session_;
    LinkPortList ports_;
    TermiosSerialLine serial_;
    QStackedWidget* pages_ = nullptr;
    QTimer* timer_ = nullptr;
    QString caption_;
    bool initialised_ = false;
    bool running_ = false;
    bool leaving_ = false;
    double drawX_ = 0, drawY_ = 0;
};

}  // namespace vostel
