// Fendra: "/add <sequence>" stores the job the main program handed over, "/mdb -<browser>"
// browses a customer's fee records.

#include <QApplication>
#include <clocale>

#include "Fendra/fendra_app.h"
#include "platform/address_space.h"
#include "platform/qt/chinese_qt_texts.h"

int main(int argc, char** argv) {
    // Before any thread starts: each takes its stack and malloc arena from the address space.
    wedm::SpareAddressSpace();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    wedm::InstallChineseQtTexts(app);
    std::vector<std::u16string> arguments;
    const QStringList list = QApplication::arguments();
    for (qsizetype i = 1; i < list.size(); ++i)
        arguments.push_back(list[i].toStdU16String());
    fendra::CFendraApp fendra(std::move(arguments));
    return fendra.InitInstance();
}
