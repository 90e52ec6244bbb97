// What the ellipse command does: libCurves.so loaded by path, DEllipse called at the clicked
// origin with the operator's values confirmed in its dialog, and the result read into a
// drawing layer, where the curve must lie around the origin within the fitting tolerance.

#include <dlfcn.h>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JQ/model/layer.h"
#include "curve_preview/plane_geometry.h"
#include "test_support.h"

namespace curves {
namespace {

using Generator = int32_t (*)(int32_t, double, double, double, CProfileHost*);
using Copier = int32_t (*)(uint8_t*, CProfileHost*);

struct XY {
    double x;
    double y;
};

class EllipseCommandTest : public ::testing::Test {
  protected:
    // The library is loaded once for the whole suite into the static handle its tests share.
    static void SetUpTestSuite() { testing::LoadCurvesLibrary(library); }

    // Calls DEllipse with the dialog's three edits set and OK pressed, then reads the result
    // into layer at the given edit step, as the command does; returns the reader's result.
    int DrawEllipse(double x, double tol, double y, const std::string& angle,
                    const std::string& xHalf, const std::string& yHalf, jq::CLayer& layer,
                    int32_t step) {
        // Both exports are looked up by name on each call; a missing one is reported as a failure
        // and -1 is returned.
        auto generator = reinterpret_cast<Generator>(dlsym(library, "DEllipse"));
        auto copier = reinterpret_cast<Copier>(dlsym(library, "CopyCurveResult"));
        if (generator == nullptr || copier == nullptr) {
            ADD_FAILURE() << "exports missing";
            return -1;
        }
        // DEllipse runs its dialog modally and does not return until it closes, so the edits are
        // filled from a timer that fires inside the dialog's own event loop, polling every 5 ms
        // until a modal widget is active.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [=] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            // The timer is stopped and scheduled for deletion on the first tick that finds the
            // dialog, so later ticks cannot touch another modal window.
            timer->stop();
            timer->deleteLater();
            dialog->findChild<QLineEdit*>("edit1000")->setText(QString::fromStdString(angle));
            dialog->findChild<QLineEdit*>("edit1001")->setText(QString::fromStdString(xHalf));
            dialog->findChild<QLineEdit*>("edit1002")->setText(QString::fromStdString(yHalf));
            dialog->accept();
        });
        timer->start(5);
        // The click position and tolerance go in as x, tol, y, the same order as DrawEllipse's
        // parameters; a size of zero or less means no curve was produced.
        const int32_t size = generator(339, x, tol, y, &profile);
        if (size <= 0) {
            ADD_FAILURE() << "no curve: " << size;
            return -1;
        }
        // The copy lands in a zeroed buffer 20 bytes longer than the reported size, and its whole
        // length is handed to the layer reader.
        std::vector<uint8_t> buffer(static_cast<std::size_t>(size) + 20, 0);
        EXPECT_EQ(copier(buffer.data(), nullptr), 1);
        // Elements read here carry step as their creation step, which the test checks.
        return layer.ReadEntityBuffer(buffer.data(), buffer.size(), step);
    }

    static inline void* library = nullptr;
    testing::FakeProfile profile;
};

// Points along every line and arc of the layer.
std::vector<XY> PointsAlong(const jq::CLayer& layer) {
    constexpr int kSteps = 16;
    std::vector<XY> points;
    for (const auto& line : layer.lines) {
        for (int k = 0; k <= kSteps; ++k) {
            const double t = static_cast<double>(k) / kSteps;
            points.push_back(
                {line->x1 + t * (line->x2 - line->x1), line->y1 + t * (line->y2 - line->y1)});
        }
    }
    for (const auto& arc : layer.arcs) {
        // An end angle below the start means the arc crosses angle zero: with a1 = 5.9 and a2 =
        // 0.3, a2 becomes 0.3 + 2π ≈ 6.58, a sweep of about 0.68 walked in kSteps equal parts.
        const double a2 = arc->a2 >= arc->a1 ? arc->a2 : arc->a2 + 2 * pi;
        for (int k = 0; k <= kSteps; ++k) {
            const double a = arc->a1 + (a2 - arc->a1) * k / kSteps;
            points.push_back({arc->cx + arc->r * std::cos(a), arc->cy + arc->r * std::sin(a)});
        }
    }
    return points;
}

double SegmentDistance(XY p, XY a, XY b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // t is the projection of p onto the segment, clamped to 0..1 so the nearest point stays
    // between a and b; a zero-length segment measures to a.
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Distance from p to the closed polyline through points.
double DistanceToPolyline(XY p, const std::vector<XY>& points) {
    double best = 1e300;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The index wraps from the last point to the first, closing the polyline as the sampled
        // ellipse is closed.
        best = std::min(best, SegmentDistance(p, points[i], points[(i + 1) % points.size()]));
    }
    return best;
}

// Distance from p to the nearest line or arc of the layer.
double DistanceToLayer(XY p, const jq::CLayer& layer) {
    double best = 1e300;
    for (const auto& line : layer.lines) {
        best = std::min(best, SegmentDistance(p, {line->x1, line->y1}, {line->x2, line->y2}));
    }
    for (const auto& arc : layer.arcs) {
        // atan2 gives an angle in −π..π; it is raised by whole turns until it is not below a1, so
        // comparing it with the unwrapped a2 tells whether p lies within the arc's sweep.
        double a = std::atan2(p.y - arc->cy, p.x - arc->cx);
        while (a < arc->a1) {
            a += 2 * pi;
        }
        const double a2 = arc->a2 >= arc->a1 ? arc->a2 : arc->a2 + 2 * pi;
        if (a <= a2) {
            best = std::min(best, std::fabs(std::hypot(p.x - arc->cx, p.y - arc->cy) - arc->r));
        } else {
            // Outside the sweep the nearest point of the arc is one of its two ends.
            best = std::min({best, std::hypot(p.x - arc->x1, p.y - arc->y1),
                             std::hypot(p.x - arc->x2, p.y - arc->y2)});
        }
    }
    return best;
}

TEST_F(EllipseCommandTest, CurveLandsAroundTheClickedOriginWithinTheTolerance) {
    const struct {
        double x;
        double y;
        double tol;
        const char* angle;
        const char* xHalf;
        const char* yHalf;
        double degrees;
        double a;
        double b;
    } cases[] = {
        {10, 20, 0.02, "0", "100", "60", 0, 100, 60},
        {-35.5, 4.25, 0.001, "30", "12", "5", 30, 12, 5},
        {250, -80, 0.05, "-60", "40", "40", -60, 40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xHalf) + "x" + c.yHalf + " at " + std::to_string(c.x));
        jq::CLayer layer;
        ASSERT_NE(DrawEllipse(c.x, c.tol, c.y, c.angle, c.xHalf, c.yHalf, layer, 5), 0);
        ASSERT_GT(layer.lines.GetCount() + layer.arcs.GetCount(), 1u);
        for (const auto& line : layer.lines) {
            EXPECT_EQ(line->createdStep, 5);
        }
        for (const auto& arc : layer.arcs) {
            EXPECT_EQ(arc->createdStep, 5);
        }
        // The reference ellipse is 4000 samples of (a cos t, b sin t), turned by w and moved to
        // the click; for the first case t = 0 gives (110, 20).
        const double w = c.degrees * pi / 180;
        std::vector<XY> curve;
        for (int i = 0; i < 4000; ++i) {
            const double t = 2 * pi * i / 4000;
            const double ex = c.a * std::cos(t);
            const double ey = c.b * std::sin(t);
            curve.push_back({c.x + ex * std::cos(w) - ey * std::sin(w),
                             c.y + ex * std::sin(w) + ey * std::cos(w)});
        }
        // The drawing follows the ellipse about the origin, and covers all of it.
        double drawnOff = 0;
        // Every point along the drawing must lie within tol of the reference, which catches
        // elements that leave the ellipse.
        for (const XY& p : PointsAlong(layer)) {
            drawnOff = std::max(drawnOff, DistanceToPolyline(p, curve));
        }
        EXPECT_LE(drawnOff, c.tol);
        // The reverse check: every reference point must lie within tol of some element, which
        // catches gaps the first check would pass.
        double curveOff = 0;
        for (const XY& p : curve) {
            curveOff = std::max(curveOff, DistanceToLayer(p, layer));
        }
        EXPECT_LE(curveOff, c.tol);
    }
}

}  // namespace
}  // namespace curves
