#pragma once
// For the programs' Qt tests: one QApplication per test process, numbers in the C locale as
// every program's main sets them.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <functional>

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

// Runs `act` on the next modal dialog once it shows: dialogs run their own event loop, so the
// answer is given from a timer.
inline void WhenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        if (QWidget* dialog = QApplication::activeModalWidget();
            dialog != nullptr && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

}  // namespace wedm
