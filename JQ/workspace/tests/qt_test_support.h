#pragma once
// What the workspace's Qt tests share: one QApplication under the offscreen
// platform, a fresh folder under the test's home, and small drawings written
// with the model's own writer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "Tessik/ado_database.h"
#include "platform/qt/testing/test_application.h"

namespace jq::testing {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "jq_workspace_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        PrepareApplication(*made);
        return made;
    }();
    return *app;
}

// An empty folder of that name under the test's home.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const char* home = std::getenv("HOME");
    const std::filesystem::path folder =
        std::filesystem::path(home != nullptr ? home : "/tmp") / "jq_workspace" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A drawing of `lines` horizontal lines and one circle.
inline void WriteDrawing(const std::filesystem::path& path, int lines) {
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    for (int i = 0; i < lines; ++i) {
        NewLine(0, 50.0, 10.0 * i, layer->lines, 0.0, 10.0 * i);
    }
    NewCircle(0, 5.0, layer->circles, 25.0, -20.0);
    // Written in the format its extension names.
    drawing.SaveDrawingByType(path.u16string());
}

// Lines of the drawing's layers that are not hidden.
inline int VisibleLines(const CLayerList& layers) {
    int count = 0;
    for (const auto& layer : layers) {
        for (const auto& line : layer->lines) {
            count += line->hidden == 0 ? 1 : 0;
        }
    }
    return count;
}

inline QString Q(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// A program folder of its own, with or without the shipped info.mdb, for a
// start-up as the program's.
inline std::filesystem::path PrepareProgramFolder(const std::string& name, bool withDatabase) {
    const std::filesystem::path folder = FreshFolder(name);
    if (withDatabase) {
        const std::filesystem::path shipped =
            std::filesystem::path(std::getenv("WEDM_TEST_BIN_DIR")) / "info.mdb";
        std::filesystem::copy_file(shipped, folder / "info.mdb");
    }
    // The libraries the program loads from its folder at run time.
    for (const char* library : {"libDorvel.so", "libPikmor.so"}) {
        const std::filesystem::path built =
            std::filesystem::path(std::getenv("WEDM_TEST_BIN_DIR")) / library;
        std::error_code error;
        std::filesystem::create_symlink(built, folder / library, error);
    }
    setenv("WEDM_PROGRAM_DIR", folder.c_str(), 1);
    // The connection is process-wide; each start-up here is a new program.
    TheDatabase().Close();
    return folder;
}

using wedm::WhenModal;

// The texts a dialog shows, for the report of a dialog nobody expected.
inline std::string DialogTexts(QWidget* dialog) {
    std::string texts = dialog->metaObject()->className();
    texts += " \"" + dialog->windowTitle().toStdString() + "\"";
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        texts += " | " + label->text().toStdString();
    }
    return texts;
}

// Closes a modal dialog that stays up longer than a second, reporting it, so
// an unexpected question fails the test instead of hanging it.
class ModalWatchdog {
  public:
    ModalWatchdog() {
        timer_.setInterval(1000);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog != nullptr && dialog->property(wedm::kAnsweringProperty).toBool()) {
                seen_ = nullptr;
                return;
            }
            if (dialog != nullptr && dialog == seen_) {
                ADD_FAILURE() << "a dialog stayed open: " << DialogTexts(dialog);
                dialog->close();
                seen_ = nullptr;
                return;
            }
            seen_ = dialog;
        });
        timer_.start();
    }

  private:
    QTimer timer_;
    // Guarded: a message box lives on its caller's stack, so the next one may come up where
    // an answered one was.
    QPointer<QWidget> seen_;
};

// Answers every message box of the program with its OK button as it comes up; `look` sees it
// first, with its text.
class MessageBoxWatch {
  public:
    explicit MessageBoxWatch(std::function<void(QWidget*, const QString&)> look)
        : look_(std::move(look)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr || !box->isVisible() ||
                box->objectName() != QStringLiteral("CDlgMsg")) {
                return;
            }
            auto* text = box->findChild<QLabel*>(QStringLiteral("2023"));
            auto* ok = box->findChild<QPushButton*>(QStringLiteral("1"));
            if (text == nullptr || ok == nullptr) {
                return;
            }
            look_(box, text->text());
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        });
        timer_.start(10);
    }

  private:
    std::function<void(QWidget*, const QString&)> look_;
    QTimer timer_;
};

// Lets the pending paints and timers run, as the event loop does between two
// inputs of the operator.
inline void LetEventsRun() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

}  // namespace jq::testing
