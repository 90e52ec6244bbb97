// The sprocket dialog's picture as the host program shows it: the dialog run by DChain from
// the library loaded by path and grabbed while it is open.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Chain/tests/fake_profile.h"
#include "curve_preview/ui/tests/picture_checks.h"

namespace {

using GeneratorExport = int32_t (*)(int32_t, double, double, double, CProfileHost*);

// argc and argv are static because QApplication keeps references to them for as long as it lives.
TEST(ChainPicture, TheSprocketDialogShowsTwoGapsWithTheRollerAndThePitch) {
    static int argc = 1;
    static char name[] = "chain_picture_export_test";
    static char* argv[] = {name, nullptr};
    // Qt checks that the runtime directory exists and that only its owner can use it, so it is
    // prepared before the application starts.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        std::filesystem::create_directories(run);
        std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    }
    QApplication app(argc, argv);
    const char* folder = std::getenv("WEDM_TEST_BIN_DIR");
    ASSERT_NE(folder, nullptr);
    // RTLD_NOW resolves every symbol at load, so a missing one fails here with dlerror's text.
    void* library = dlopen((std::string(folder) + "/libChain.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto generator = reinterpret_cast<GeneratorExport>(dlsym(library, "DChain"));
    ASSERT_NE(generator, nullptr);

    bool looked = false;
    // A zero timer fires once the event loop turns, which first happens inside the dialog's
    // exec(), so the dialog is the active modal widget by then.
    QTimer::singleShot(0, [&looked] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* picture = dialog->findChild<QWidget*>(QStringLiteral("picture12000"));
        // Without the picture, looked stays false and the check after the generator call fails.
        if (picture != nullptr) {
            EXPECT_TRUE(picture->isVisible());
            const QImage grab = dialog->grab().toImage();
            const QRect frame(picture->mapTo(dialog, QPoint(0, 0)), picture->size());
            EXPECT_TRUE(curves::testing::IsInkedPicture(grab, frame));
            QStringList texts = curves::testing::TextsPainted(*picture);
            texts.sort();
            EXPECT_EQ(texts, (QStringList{"滚子直径", "链条节距"}));
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                // Every edit must start right of the picture's frame.
                EXPECT_GE(edit->mapTo(dialog, QPoint(0, 0)).x(), frame.right());
            }
            looked = true;
        }
        // Rejecting ends exec(), so the generator call returns.
        dialog->reject();
    });
    FakeProfile profile;
    // The arguments are code, originX, tolerance, originY; after the cancel the export must return
    // 0.
    EXPECT_EQ(generator(0, 0, 0.02, 0, &profile), 0);
    EXPECT_TRUE(looked) << "no picture in the dialog";
}

}  // namespace
