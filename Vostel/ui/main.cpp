/*
 * Starts the link program: it builds the clock, the parallel port, the USB pins and the profile
 * named Vostel, hands them to StartVostel in a LinkServices, then shows its dialog and runs the
 * event loop. These objects live on main's stack, so they outlast the dialog that uses them.
 */
#include <QApplication>

#include <clocale>

#include "Vostel/link_clock.h"
#include "Vostel/parallel_io.h"
#include "Vostel/ui/vostel_app.h"
#include "Vostel/zelkor_usb_pins.h"
#include "platform/address_space.h"
#include "platform/qt/chinese_qt_texts.h"
#include "platform/qt/profile_store.h"

namespace {

// The parallel port through ppdev, else through raw port access at a base the system lists.
class SystemParallelIo : public vostel::ParallelIo {
  public:
    // Closes both backends first, so a new base leaves no old one open, then tries ppdev before
    // raw access.
    bool Open(unsigned base) {
        ppdev_.Close();
        raw_.Close();
        active_ = nullptr;
        if (ppdev_.Open(base))
            active_ = &ppdev_;
        else if (raw_.Open(base))
            active_ = &raw_;
        return active_ != nullptr;
    }
    // With no port open, reads give 0xFF and writes are dropped.
    uint8_t Read(unsigned address) override { return active_ ? active_->Read(address) : 0xFF; }
    void Write(unsigned address, uint8_t value) override {
        if (active_)
            active_->Write(address, value);
    }

  private:
    vostel::PpdevParallelIo ppdev_;
    vostel::IopermParallelIo raw_;
    vostel::ParallelIo* active_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: each takes its stack and malloc arena from the address space.
    wedm::SpareAddressSpace();
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    wedm::InstallChineseQtTexts(application);
    vostel::SystemLinkClock clock;
    SystemParallelIo parallel;
    vostel::ZelkorUsbPins usb;
    wedm::ProfileStore profile("Vostel");
    vostel::LinkServices services;
    services.clock = &clock;
    services.parallel = &parallel;
    services.usb = &usb;
    services.profile = &profile;
    services.openParallel = [&parallel](unsigned base) { return parallel.Open(base); };
    auto program = vostel::StartVostel(QApplication::arguments(), services);
    // No program to run: exit with 0 and no window.
    if (!program)
        return 0;
    program->dialog->show();
    return QApplication::exec();
}
