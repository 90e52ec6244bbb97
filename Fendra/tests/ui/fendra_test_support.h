/*
 * Shared helpers for the window tests: the single test QApplication, a fresh temporary folder per
 * process and name, the build folder taken from WEDM_TEST_BIN_DIR, screenshots saved next to that
 * folder, lookup of a dialog's controls by object name, message boxes answered with a picture, and
 * one fixed sample fee record. Screenshot paths are built from the build folder on each call.
 */
#pragma once
// What the window tests share: the application, a fresh database, screenshots.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Fendra/fee_store.h"
#include "platform/qt/testing/test_application.h"

namespace fendra::test {

inline QApplication& App() {
    return wedm::TestApplication();
}

inline std::filesystem::path FreshFolder(const std::string& name) {
    // The process id in the name keeps concurrent test processes apart; remove_all first clears
    // whatever an earlier use of the same name left behind.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("fendra_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The program folder of the build, with the shipped templates.
inline std::filesystem::path BinFolder() {
    const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
    // When the variable is unset the path is empty, and the screenshot folder then becomes
    // screenshots under the working directory.
    return bin ? std::filesystem::path(bin) : std::filesystem::path();
}

inline std::filesystem::path ScreenshotFolder() {
    // The folder is created on every call, so a test can save to it at once.
    const std::filesystem::path shots = BinFolder().parent_path() / "screenshots";
    std::filesystem::create_directories(shots);
    return shots;
}

inline void Shoot(QWidget& widget, const std::string& name) {
    // EXPECT rather than ASSERT: a picture that cannot be saved is reported without stopping the
    // test.
    EXPECT_TRUE(
        widget.grab().save(QString::fromStdString((ScreenshotFolder() / name).string()), "PNG"));
}

template <typename T>
T* Control(QWidget& owner, const char* id) {
    // findChild searches all descendants by object name; a missing control is reported and nullptr
    // is returned.
    T* control = owner.findChild<T*>(id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// Message boxes answered, each photographed under the name given.
inline wedm::MessageBoxes AnsweredBoxes(const std::string& shot) {
    return wedm::MessageBoxes([shot](QWidget* box) { Shoot(*box, shot); });
}

inline FeeRecord Job(std::u16string name, double cutLength, uint32_t copies) {
    FeeRecord r;
    r.added = "2026-12-13 09:30:00";
    r.partName = std::move(name);
    r.cutLength = cutLength;
    r.thickness = 20.0;
    r.time = 1500;
    r.unitPrice = 9.0;
    r.piecePrice = 10.0;
    r.threadings = 3;
    r.deduct = 1;
    r.copies = copies;
    r.issuer = u"王师傅";
    r.material = u"Cr12";
    r.remark = u"<i>急件</i>";
    r.thumb.width = 84;
    r.thumb.height = 84;
    // Every bit starts set, which is white. The loop below puts rows 12 bytes apart, so the 84
    // pixels of a row fill 11 of those bytes.
    r.thumb.bits.assign(wedm::fee::ThumbBitBytes(84, 84), 0xFF);
    // A black frame and a diagonal.
    for (int y = 0; y < 84; ++y) {
        for (int x = 0; x < 84; ++x) {
            // The frame is 8 pixels thick on each side (x or y below 8 or above 75), and the
            // diagonal is a band 7 pixels wide where |x - y| < 4. For example, x = 10 clears bit
            // 0x20 of byte y*12 + 1.
            if (x < 8 || y < 8 || x > 75 || y > 75 || std::abs(x - y) < 4)
                r.thumb.bits[y * 12 + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
        }
    }
    return r;
}

}  // namespace fendra::test
