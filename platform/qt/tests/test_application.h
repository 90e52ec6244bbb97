#pragma once
// The QApplication of a widget test, built on first use and deleted before the process
// exits: Qt's own statics must outlive it.

#include <gtest/gtest.h>

#include <QApplication>

namespace wedm::test {

inline QApplication*& ApplicationSlot() {
    static QApplication* app = nullptr;
    return app;
}

class ApplicationTeardown : public ::testing::Environment {
  public:
    void TearDown() override {
        delete ApplicationSlot();
        ApplicationSlot() = nullptr;
    }
};

inline const auto* const kApplicationTeardown =
    ::testing::AddGlobalTestEnvironment(new ApplicationTeardown);

inline QApplication& Application() {
    static int argc = 1;
    static char name[] = "wedm_test";
    static char* argv[] = {name, nullptr};
    if (!ApplicationSlot())
        ApplicationSlot() = new QApplication(argc, argv);
    return *ApplicationSlot();
}

}  // namespace wedm::test
