/*
 * Builds the services and context from the real command line and runs one CHarnelApp. The result
 * of InitInstance is ignored, and the exit code is 0.
 */
#include <QApplication>

#include <clocale>

#include "Harnel/harnel_app.h"
#include "Harnel/qt_services.h"
#include "platform/address_space.h"
#include "platform/qt/chinese_qt_texts.h"

int main(int argc, char** argv) {
    // Before any thread starts: each takes its stack and malloc arena from the address space.
    wedm::SpareAddressSpace();
    QApplication application(argc, argv);
    wedm::InstallChineseQtTexts(application);
    // QApplication takes the user's locale for the C library. Numbers go back to the "C" form,
    // with '.' as the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    harnel::MessageBoxNotifier notifier;
    harnel::QtProgramStarter starter;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    harnel::HarnelContext context =
        harnel::MakeContext(QApplication::applicationFilePath().toStdU16String(), arguments,
                            harnel::DefaultFolders(), notifier, starter);
    harnel::CHarnelApp(context).InitInstance();
    return 0;
}
