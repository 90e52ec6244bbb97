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
#include "Vostel/ui/link_services.h"
#include "wedm/code_handoff.h"

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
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
class WorkerNotifier;

enum LinkTab { kAnswerTab = 0, kSynchroTab, kComXTab, kSettingTab, kAboutTab };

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
    // The presets menu's save-as and delete commands.
    void SavePresetAs();
    void DeletePresets();
    // The context menu of the code list as it would open now (tests look at its states).
    QMenu* MakeCodeListMenu();

    CBCodeList& CodeList() { return list_; }
    LinkSettings& Settings() { return settings_; }
    LinkParameters& Parameters() { return parameters_; }
    int CurrentTab() const;
    void SelectTab(int tab);

    QListWidget* codeListBox = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* presetsButton = nullptr;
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
    std::unique_ptr<WorkerNotifier> workerNotifier_;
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
