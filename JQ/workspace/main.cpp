#include <QApplication>

#include "JQ/workspace/jq_wedm_app.h"
#include "platform/address_space.h"
#include "platform/file_io.h"

int main(int argc, char** argv) {
    // Before any thread starts: each takes its stack and malloc arena from the address space.
    wedm::SpareAddressSpace();
    wedm::IgnoreFileSizeSignal();
    QApplication application(argc, argv);
    jq::PrepareApplication(application);
    // QApplication has taken its own options out of argc and argv.
    jq::CJQWedmApp theApp(jq::CommandLineOf(argc, argv));
    if (!theApp.InitInstance()) {
        return 1;
    }
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
