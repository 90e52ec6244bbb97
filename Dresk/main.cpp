#include <QApplication>

#include <clocale>

#include "Dresk/dresk_dlg.h"
#include "Dresk/taper_drawing.h"
#include "platform/address_space.h"
#include "platform/qt/chinese_qt_texts.h"
#include "platform/qt/profile_store.h"

int main(int argc, char** argv) {
    // Before any thread starts: each takes its stack and malloc arena from the address space.
    wedm::SpareAddressSpace();
    QApplication application(argc, argv);
    wedm::InstallChineseQtTexts(application);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setWindowIcon(dresk::TaperIcon());
    wedm::ProfileStore profile("Dresk");
    dresk::CDreskDlg dialog(profile);
    dialog.exec();
    return 0;
}
