#pragma once
// The link pages of the main dialog: the answer mode, the synchronous mode and the serial
// link edit the link settings; the background page the program's own settings; the about
// page names the program and its maker.

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Vostel/link_presets.h"
#include "Vostel/link_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vostel {

// What the pages share with the main dialog.
struct PageContext {
    LinkSettings* settings = nullptr;
    LinkParameters* parameters = nullptr;
    LinkPresets* presets = nullptr;
    std::function<void(int standard)> showStandard;  // the dialog's handshake combo
    std::function<void(const std::u16string&)> showPresetName;
    std::function<int(std::u16string_view, int)> message;
    std::function<std::vector<std::string>()> serialDevices;
    // The operator chose the serial device: it is remembered by its name.
    std::function<void(const std::string& device)> serialDeviceChosen;
    std::function<void()> testHandshake;
};

class LinkPage : public QWidget {
  public:
    LinkPage(PageContext context, int mode, std::u16string name, QWidget* parent);
    // Brings the controls in line with the link settings; looks for the matching preset.
    virtual void Refresh();
    int Mode() const { return mode_; }
    const std::u16string& PresetName() const { return name_; }
    void SetPresetName(const std::u16string& name) { name_ = name; }
    bool Modified() const { return modified_; }
    // The warning the settings earn when sent as they are, or empty.
    virtual std::u16string WireWarning() const;

  protected:
    virtual void ShowValues() = 0;
    // The red line of the wire-format warnings at the page's foot.
    void AddWarning(QVBoxLayout* layout);
    // After a control changed a field.
    void Changed();
    void ShowWarning();
    // Each control stores its value (index, number, radio id) in its field, then Changed().
    template <typename Field>
    void BindIndex(QComboBox* combo, Field& field);
    template <typename Field>
    void BindNumber(QLineEdit* edit, Field& field);
    template <typename Field>
    void BindId(QButtonGroup* group, Field& field);

    PageContext c_;
    int mode_;
    std::u16string name_;
    bool initialised_ = false;
    bool modified_ = false;
    QLabel* warning_ = nullptr;
};

// What the answer and the synchronous pages share: the data level, the pin, the special
// codes and the port.
class ParallelPage : public LinkPage {
  public:
    QButtonGroup* dataLevel = nullptr;
    QButtonGroup* pin = nullptr;
    QComboBox* pause = nullptr;
    QComboBox* stop = nullptr;
    QComboBox* fill = nullptr;
    QLineEdit* count = nullptr;
    QLineEdit* port = nullptr;

  protected:
    ParallelPage(PageContext context, int mode, std::u16string name, QWidget* parent);
    // Adds the shared controls under layout; pins lists the pin radios with their masks.
    void AddSharedControls(QVBoxLayout* layout, const char16_t* pinTitle,
                           std::initializer_list<std::pair<const char16_t*, int>> pins);
    void ShowSharedValues(int defaultPin);
};

class CAnswer : public ParallelPage {
  public:
    CAnswer(PageContext context, std::u16string name, QWidget* parent);
    QButtonGroup* handshakeLevel = nullptr;

  protected:
    void ShowValues() override;
};

class CSynchro : public ParallelPage {
  public:
    CSynchro(PageContext context, std::u16string name, QWidget* parent);
    QLineEdit* width = nullptr;
    QLineEdit* space = nullptr;

  protected:
    void ShowValues() override;
};

class CComX : public LinkPage {
  public:
    CComX(PageContext context, std::u16string name, QWidget* parent);
    std::u16string WireWarning() const override;
    QLineEdit* width = nullptr;
    QLineEdit* space = nullptr;
    QLineEdit* baud = nullptr;
    QComboBox* parity = nullptr;
    QButtonGroup* bits = nullptr;
    QComboBox* feedback = nullptr;
    // The serial devices the system lists now; none selected when the chosen one is absent.
    QComboBox* port = nullptr;
    QComboBox* pause = nullptr;
    QComboBox* stopBits = nullptr;
    QComboBox* terminator = nullptr;
    QLineEdit* end = nullptr;

  protected:
    void ShowValues() override;

  private:
    void ShowDevices();
    std::vector<std::string> devices_;
};

class CSetting : public QWidget {
  public:
    CSetting(PageContext context, QWidget* parent);
    void ShowValues();
    QCheckBox* minimize = nullptr;
    QCheckBox* disablePicture = nullptr;
    QCheckBox* endExit = nullptr;
    QCheckBox* pauseInItem = nullptr;
    QCheckBox* jumpPause = nullptr;
    QCheckBox* zero = nullptr;
    QCheckBox* realTime = nullptr;
    QCheckBox* autoPort = nullptr;
    QLineEdit* waitTime = nullptr;
    QLineEdit* an = nullptr;
    QLineEdit* cn = nullptr;
    QLineEdit* timeout = nullptr;
    QLineEdit* idle = nullptr;
    QLineEdit* d = nullptr;
    QLineEdit* pause2 = nullptr;
    QLineEdit* stop2 = nullptr;
    QComboBox* mutip = nullptr;
    QPushButton* testButton = nullptr;
    bool modified = false;

  private:
    PageContext c_;
    bool initialised_ = false;
};

class CAbout : public QWidget {
  public:
    explicit CAbout(QWidget* parent);
    QLabel* icon = nullptr;
    QLabel* version = nullptr;
    QLabel* picture = nullptr;
    QLabel* maker = nullptr;
    QLabel* service = nullptr;
    QLabel* blog = nullptr;
    QLabel* shop = nullptr;
};

// The program's icon: code going down a cable into the controller.
QIcon LinkIcon();
// The program's picture on the about page: the code going from the computer down the cable
// into the controller.
QPixmap LinkPicture();

// The port as the answer and synchronous pages show it.
std::u16string PortText(int port);

}  // namespace vostel
