#pragma once
// For the programs' Qt tests: one QApplication per test process, numbers in the C locale as
// every program's main sets them.

#include <QApplication>

#include <clocale>

namespace wedm {

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "wedm_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        return made;
    }();
    return *app;
}

}  // namespace wedm
