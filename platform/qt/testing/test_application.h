#pragma once
// For the programs' Qt tests: one QApplication per test process, numbers in the C locale as
// every program's main sets them, the private runtime folder the test runner names made.

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace wedm {

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "wedm_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
            std::filesystem::create_directories(runtime);
            std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        }
        auto* made = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        return made;
    }();
    return *app;
}

// Set on a dialog while a test answers it, so that a watch for dialogs nobody answers lets it be
// however long the answer takes on a busy machine.
inline constexpr char kAnsweringProperty[] = "wedmTestAnswering";

// Runs `act` on the next modal dialog once it shows (with `name`, the next one of that object
// name: a dialog that a busy one puts off comes up only after it): dialogs run their own event
// loop, so the answer is given from a timer.
inline void WhenModal(std::function<void(QWidget*)> act, const QString& name = {}) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), name] {
        if (QWidget* dialog = QApplication::activeModalWidget();
            dialog != nullptr && dialog->isVisible() &&
            (name.isEmpty() || dialog->objectName() == name)) {
            timer->stop();
            timer->deleteLater();
            const QPointer<QWidget> answered(dialog);
            dialog->setProperty(kAnsweringProperty, true);
            act(dialog);
            if (answered) {
                answered->setProperty(kAnsweringProperty, QVariant());
            }
        }
    });
    timer->start();
}

// Answers every message box that comes up with its first button, keeping its text; look, when
// given, sees the box first (for a screenshot).
class MessageBoxes {
  public:
    explicit MessageBoxes(std::function<void(QWidget*)> look = {}) : look_(std::move(look)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->buttons().isEmpty())
                return;
            texts.push_back(box->text());
            if (look_)
                look_(box);
            box->buttons().front()->click();
        });
        timer_.start(10);
    }
    std::vector<QString> texts;

  private:
    std::function<void(QWidget*)> look_;
    QTimer timer_;
};

// Chooses the first entry of every pop-up menu that shows, as Enter on it does.
class FirstMenuEntry {
  public:
    FirstMenuEntry() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible() || menu->actions().isEmpty())
                return;
            menu->setActiveAction(menu->actions().front());
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        });
        timer_.start(5);
    }

  private:
    QTimer timer_;
};

}  // namespace wedm
