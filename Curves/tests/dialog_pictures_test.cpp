// The pictures of the curve dialogs as the main program shows them: each dialog run by its
// export from the library loaded by path, grabbed while it is open, its picture looked at.

#include <dlfcn.h>

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "curve_preview/plane_geometry.h"
#include "curve_preview/ui/picture_drawing.h"
#include "curve_preview/ui/tests/picture_checks.h"
#include "test_support.h"

namespace curves {
namespace {

class DialogPicturesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testing::LoadCurvesLibrary(library); }

    // Runs the export; look is called on the open dialog, which is then cancelled.
    void Open(const char* name, const std::function<void(QDialog&)>& look) {
        EXPECT_EQ(testing::RunExportDialog(library, name, &profile, look), 0) << name;
    }

    static QWidget* VisiblePicture(QDialog& dialog) {
        QWidget* picture = nullptr;
        for (QWidget* w : dialog.findChildren<QWidget*>(QStringLiteral("picture12000"))) {
            if (w->isVisible()) {
                picture = w;
            }
        }
        return picture;
    }

    // The dialog's visible picture: painted white on black with its labels, left of the edits.
    static void ExpectPicture(QDialog& dialog, const QStringList& labels) {
        QWidget* picture = VisiblePicture(dialog);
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

// The pentagon of the polygon picture stands on its first corner at the top, so its
// inscribed radius runs straight down from the centre to the middle of the bottom side.
TEST_F(DialogPicturesTest, ThePolygonPictureDrawsItsInscribedRadius) {
    Open("DPolygon", [](QDialog& dialog) {
        QWidget* picture = VisiblePicture(dialog);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(testing::TextsPainted(*picture).contains(QStringLiteral("内切圆")));
        const QImage grab = dialog.grab().toImage();
        grab.save(testing::ScreenshotPath("polygon_dialog.png"));
        const QPoint origin = picture->mapTo(&dialog, QPoint(0, 0));
        const PictureFrame f(QRectF(picture->rect()).adjusted(8, 8, -8, -8));
        const double inner = 0.8 * std::cos(pi / 5);
        // Brightest grey across the line's width at a model point of the picture.
        const auto ink = [&](double x, double y) {
            const QPoint at = f(x, y).toPoint() + origin;
            int grey = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                grey = std::max(grey, qGray(grab.pixel(at.x() + dx, at.y())));
            }
            return grey;
        };
        for (double t = 0.1; t < 0.95; t += 0.05) {
            EXPECT_GT(ink(0, -t * inner), 80) << t;
        }
        // Beside it the picture is black.
        for (double t = 0.15; t < 0.95; t += 0.1) {
            EXPECT_LT(ink(-0.1, -t * inner), 20) << t;
        }
    });
}

// The spiral picture runs from 45 degrees through a turn and a quarter to 495 degrees, its
// radius from 0.25 to 0.9: a ray at 70 degrees meets it twice, at 0.25 + 0.65 x 25/450 =
// 0.286 and at 430 degrees, 0.25 + 0.65 x 385/450 = 0.806, and is dark between and beyond.
// At 200 degrees, swept once, it meets it only at 0.25 + 0.65 x 155/450 = 0.474.
TEST_F(DialogPicturesTest, TheSpiralPictureRunsMoreThanOneTurn) {
    Open("DSpiral", [](QDialog& dialog) {
        QWidget* picture = VisiblePicture(dialog);
        ASSERT_NE(picture, nullptr);
        const QImage grab = dialog.grab().toImage();
        grab.save(testing::ScreenshotPath("spiral_dialog.png"));
        const QPoint origin = picture->mapTo(&dialog, QPoint(0, 0));
        const PictureFrame f(QRectF(picture->rect()).adjusted(8, 8, -8, -8));
        // Brightest grey within a pixel of a model point on the ray at angle a.
        const auto ink = [&](double a, double r) {
            const QPoint at = f(Polar(r, a)).toPoint() + origin;
            int grey = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    grey = std::max(grey, qGray(grab.pixel(at.x() + dx, at.y() + dy)));
                }
            }
            return grey;
        };
        const double at70 = 70 * pi / 180;
        EXPECT_GT(ink(at70, 0.286), 80);
        EXPECT_GT(ink(at70, 0.806), 80);
        for (const double r : {0.4, 0.55, 0.7, 0.9}) {
            EXPECT_LT(ink(at70, r), 20) << r;
        }
        const double at200 = 200 * pi / 180;
        EXPECT_GT(ink(at200, 0.474), 80);
        for (const double r : {0.3, 0.65, 0.8}) {
            EXPECT_LT(ink(at200, r), 20) << r;
        }
    });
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
