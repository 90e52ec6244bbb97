/*
 * App makes the QApplication on its first call and hands back the same one on every later call.
 * Each SettingsDatabase copies info.mdb from the folder named by WEDM_TEST_BIN_DIR into a new
 * temporary folder, opens it, and deletes that folder when destroyed, so Store never writes to the
 * shipped file.
 */
#pragma once
// What the dialog tests share: one QApplication, a private copy of the shipped settings
// database and looking controls up by their ids.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QString>
#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Tessik/ado_database.h"

namespace jq::test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "jq_code_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        // This runs after the QApplication is built, so numbers keep a dot as the decimal point
        // whatever locale the environment names.
        std::setlocale(LC_NUMERIC, "C");
        return a;
    }();
    return *app;
}

template <typename T>
T* Control(QWidget& owner, int id) {
    T* control = owner.findChild<T*>(QString::number(id));
    // A missing control fails the test but null is still returned, so the caller must check before
    // using it.
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// A copy of the shipped info.mdb in a folder of its own, open through db.
class SettingsDatabase {
  public:
    SettingsDatabase() {
        namespace fs = std::filesystem;
        const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
        folder_ = fs::temp_directory_path() /
                  ("jq_code_ui_" + std::to_string(getpid()) + "_" + std::to_string(++Serial()));
        fs::create_directories(folder_);
        file_ = folder_ / "info.mdb";
        if (bin) {
            fs::copy_file(fs::path(bin) / "info.mdb", file_, fs::copy_options::overwrite_existing);
        }
        // opened needs both Open returning 1 and the file existing afterwards; without
        // WEDM_TEST_BIN_DIR nothing is copied.
        opened = db.Open(file_.u16string().c_str(), u"") == 1 && std::filesystem::exists(file_);
    }
    ~SettingsDatabase() {
        db.Close();
        std::filesystem::remove_all(folder_);
    }
    wedm::FieldValue Stored(const char16_t* table, const char16_t* field) {
        if (!db.OpenSet(table)) {
            return {};
        }
        wedm::FieldValue value = db.GetCollect(field);
        db.CloseSet();
        return value;
    }
    void Store(const char16_t* table, const char16_t* field, wedm::FieldValue value) {
        // A failed step records a fatal failure and returns from Store, leaving the later steps
        // undone.
        ASSERT_EQ(db.OpenSet(table), 1);
        ASSERT_EQ(db.PutCollect(field, value), 1);
        ASSERT_EQ(db.Update(), 1);
        db.CloseSet();
    }

    const std::filesystem::path& Path() const { return file_; }

    CAdoDatabase db;
    bool opened = false;

  private:
    static int& Serial() {
        static int serial = 0;
        return serial;
    }
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

}  // namespace jq::test
