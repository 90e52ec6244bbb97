// The pictures of the curve dialogs as the main program shows them: each dialog run by its
// export from the library loaded by path, grabbed while it is open, its picture looked at.

#include <dlfcn.h>

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "curve_preview/ui/tests/picture_checks.h"
#include "test_support.h"

namespace curves {
namespace {

using Generator = int32_t (*)(int32_t, double, double, double, CProfileHost*);

class DialogPicturesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testing::LoadCurvesLibrary(library); }

    // Runs the export; look is called on the open dialog, which is then cancelled.
    void Open(const char* name, const std::function<void(QDialog&)>& look) {
        auto generator = reinterpret_cast<Generator>(dlsym(library, name));
        ASSERT_NE(generator, nullptr) << name;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, look] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            timer->stop();
            timer->deleteLater();
            look(*dialog);
            dialog->reject();
        });
        timer->start(5);
        EXPECT_EQ(generator(0, 0, 0.02, 0, &profile), 0) << name;
    }

    // The dialog's visible picture: painted white on black with its labels, left of the edits.
    static void ExpectPicture(QDialog& dialog, const QStringList& labels) {
        QWidget* picture = nullptr;
        for (QWidget* w : dialog.findChildren<QWidget*>(QStringLiteral("picture12000"))) {
            if (w->isVisible()) {
                picture = w;
            }
        }
        ASSERT_NE(picture, nullptr) << dialog.windowTitle().toStdString();
        const QImage grab = dialog.grab().toImage();
        const QRect frame(picture->mapTo(&dialog, QPoint(0, 0)), picture->size());
        EXPECT_TRUE(testing::IsInkedPicture(grab, frame)) << dialog.windowTitle().toStdString();
        QStringList painted = testing::TextsPainted(*picture);
        painted.sort();
        QStringList expected = labels;
        expected.sort();
        EXPECT_EQ(painted, expected) << dialog.windowTitle().toStdString();
        for (QWidget* edit : dialog.findChildren<QLineEdit*>()) {
            if (edit->isVisible()) {
                EXPECT_GE(edit->mapTo(&dialog, QPoint(0, 0)).x(), frame.right())
                    << edit->objectName().toStdString();
            }
        }
    }

    static inline void* library = nullptr;
    testing::FakeProfile profile;
};

TEST_F(DialogPicturesTest, EveryCurveDialogShowsItsLabelledPicture) {
    const struct {
        const char* name;
        QStringList labels;
    } cases[] = {
        {"DEllipse", {"旋转角度", "长半轴", "短半轴"}},
        {"DParabola", {"t1", "t2", "L1", "L2", "y2", "准距"}},
        {"DPolygon", {"起始角度", "外接圆", "内切圆", "边长"}},
        {"DSpiral", {"起始点半径", "终止点半径", "终止点角度", "起始点角度"}},
        {"DInvolute", {"基圆半径", "起始角度", "终止角度"}},
        {"DRack", {"压力角", "齿顶高", "齿顶隙"}},
    };
    for (const auto& c : cases) {
        Open(c.name, [&c](QDialog& dialog) { ExpectPicture(dialog, c.labels); });
    }
}

TEST_F(DialogPicturesTest, TheGearWizardShowsTheToothOnItsSecondPage) {
    Open("DGear", [](QDialog& dialog) {
        for (QWidget* w : dialog.findChildren<QWidget*>(QStringLiteral("picture12000"))) {
            EXPECT_FALSE(w->isVisible());
        }
        dialog.findChild<QPushButton*>(QStringLiteral("button1"))->click();
        ASSERT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("button1"))->text(),
                  QStringLiteral("确定"));
        ExpectPicture(dialog, {"齿顶高", "齿顶隙", "齿根圆弧半径"});
        // Back on the first page the picture goes with the second page.
        dialog.findChild<QPushButton*>(QStringLiteral("button1018"))->click();
        for (QWidget* w : dialog.findChildren<QWidget*>(QStringLiteral("picture12000"))) {
            EXPECT_FALSE(w->isVisible());
        }
    });
}

}  // namespace
}  // namespace curves
