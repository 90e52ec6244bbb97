#pragma once
// "选择联机端口": the port of the next parallel or USB transfer, picked by the operator, by
// the handshake search, or by the count-down.

#include <QDialog>

#include <atomic>
#include <thread>
#include <vector>

#include "Vostel/link_ports.h"
#include "Vostel/ui/link_services.h"

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QTimer;

namespace vostel {

enum class PortChoice { kChosen, kNone, kPortFailed };

class CDlgPorts : public QDialog {
  public:
    CDlgPorts(const std::vector<int>& ports, LinkSettings& settings,
              const LinkParameters& parameters, const LinkServices& services, bool otherInstance,
              QWidget* parent);
    ~CDlgPorts() override;

    // Runs the dialog; kChosen when a port was chosen (then in settings.port and the
    // profile). An empty list is reported and chooses nothing; a port the search cannot open
    // is reported, closes the dialog, and the program is to end (kPortFailed).
    static PortChoice Choose(const std::vector<int>& ports, LinkSettings& settings,
                             const LinkParameters& parameters, const LinkServices& services,
                             bool otherInstance, QWidget* parent);

    QButtonGroup* radios = nullptr;
    QPushButton* okButton = nullptr;

  protected:
    void done(int result) override;

  private:
    void Apply(int index);
    void StopSearch();
    void PortFailed(int index);

    std::vector<int> ports_;
    LinkSettings& settings_;
    const LinkServices& services_;
    QTimer* countDown_ = nullptr;
    int remaining_ = 0;
    bool initialised_ = false;
    bool portFailed_ = false;
    std::atomic<bool> stop_{false};
    std::thread search_;
};

}  // namespace vostel
