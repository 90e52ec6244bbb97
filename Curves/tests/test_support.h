#pragma once
// Helpers of the Curves tests: a profile held in memory, the widget application the dialogs
// need, the library loaded as the main program loads it, and checks of generated geometry against
// the curve it stands for.

#include <dlfcn.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "curve_preview/preview_geometry.h"
#include "platform/testing/counting_profile.h"

namespace curves::testing {

using FakeProfile = wedm::CountingProfile;

// The dialogs need a widget application; the tests run it on the offscreen platform.
inline void EnsureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        // The private runtime folder the test runner names may not exist yet.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
            std::filesystem::create_directories(runtime);
            std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        }
        static int argc = 1;
        static char name[] = "curves_test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// libCurves.so loaded by path from the program's folder, as the main program loads it, with
// the application its dialogs need.
inline void LoadCurvesLibrary(void*& library) {
    EnsureApplication();
    const char* folder = std::getenv("WEDM_TEST_BIN_DIR");
    ASSERT_NE(folder, nullptr);
    library = dlopen((std::string(folder) + "/libCurves.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
}

// Where the tests keep the pictures they take, for a look by hand: screenshots/ beside the
// test programs' folder.
inline QString ScreenshotPath(const char* name) {
    const char* folder = std::getenv("WEDM_TEST_BIN_DIR");
    const std::filesystem::path shots =
        std::filesystem::path(folder != nullptr ? folder : ".").parent_path() / "screenshots";
    std::filesystem::create_directories(shots);
    return QString::fromStdString((shots / name).string());
}

using CurveGenerator = int32_t (*)(int32_t, double, double, double, CProfileHost*);

// Runs the library's export as the main program calls it; look is called on the open dialog,
// which is then cancelled. Returns what the export returned.
inline int32_t RunExportDialog(void* library, const char* name, CProfileHost* host,
                               const std::function<void(QDialog&)>& look) {
    auto generator = reinterpret_cast<CurveGenerator>(dlsym(library, name));
    if (generator == nullptr) {
        ADD_FAILURE() << "no export " << name;
        return -1;
    }
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        look(*dialog);
        dialog->reject();
    });
    timer->start(5);
    return generator(0, 0, 0.02, 0, host);
}

// Declared first in a fixture, it makes the application before any widget member.
struct ApplicationGuard {
    ApplicationGuard() { EnsureApplication(); }
};

struct Point {
    double x;
    double y;
};

// Points along every element of the layer, ends included.
inline std::vector<Point> SampleLayer(const CPrevLayer& layer, int perElement = 8) {
    std::vector<Point> points;
    for (const CPrevLine& line : layer.lines) {
        for (int i = 0; i <= perElement; ++i) {
            const double f = static_cast<double>(i) / perElement;
            points.push_back(
                {line.x1 + (line.x2 - line.x1) * f, line.y1 + (line.y2 - line.y1) * f});
        }
    }
    for (const CPrevArc& arc : layer.arcs) {
        for (int i = 0; i <= perElement; ++i) {
            const double a = arc.startAngle + (arc.endAngle - arc.startAngle) * i / perElement;
            points.push_back(
                {arc.centreX + arc.radius * std::cos(a), arc.centreY + arc.radius * std::sin(a)});
        }
    }
    return points;
}

// Distance from p to the curve t -> curve(t) over [t0, t1]: a dense search refined by golden
// sections around the nearest sample.
inline double DistanceToCurve(Point p, const std::function<Point(double)>& curve, double t0,
                              double t1, int samples = 4000) {
    const auto dist = [&](double t) {
        const Point c = curve(t);
        return std::hypot(c.x - p.x, c.y - p.y);
    };
    int best = 0;
    double bestDistance = dist(t0);
    for (int i = 1; i <= samples; ++i) {
        const double d = dist(t0 + (t1 - t0) * i / samples);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    double lo = t0 + (t1 - t0) * std::max(best - 1, 0) / samples;
    double hi = t0 + (t1 - t0) * std::min(best + 1, samples) / samples;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 80; ++i) {
        const double a = hi - g * (hi - lo);
        const double b = lo + g * (hi - lo);
        if (dist(a) < dist(b)) {
            hi = b;
        } else {
            lo = a;
        }
    }
    return std::min(bestDistance, dist((lo + hi) / 2));
}

// The elements as undirected edges between their end points; true when they form one chain
// (closed when every end meets another end).
inline ::testing::AssertionResult IsOneChain(const CPrevLayer& layer, bool closed,
                                             double joinTolerance = 1e-6) {
    std::vector<std::pair<Point, Point>> edges;
    for (const CPrevLine& line : layer.lines) {
        edges.push_back({{line.x1, line.y1}, {line.x2, line.y2}});
    }
    for (const CPrevArc& arc : layer.arcs) {
        edges.push_back({{arc.startX, arc.startY}, {arc.endX, arc.endY}});
    }
    if (edges.empty()) {
        return ::testing::AssertionFailure() << "no elements";
    }
    std::vector<Point> nodes;
    const auto node = [&](Point p) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (std::hypot(nodes[i].x - p.x, nodes[i].y - p.y) < joinTolerance) {
                return i;
            }
        }
        nodes.push_back(p);
        return nodes.size() - 1;
    };
    std::vector<std::pair<std::size_t, std::size_t>> links;
    for (const auto& [a, b] : edges) {
        links.push_back({node(a), node(b)});
    }
    std::vector<int> degree(nodes.size(), 0);
    for (const auto& [a, b] : links) {
        ++degree[a];
        ++degree[b];
    }
    int ends = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (degree[i] > 2) {
            return ::testing::AssertionFailure() << "branch at " << nodes[i].x << "," << nodes[i].y;
        }
        ends += degree[i] == 1 ? 1 : 0;
    }
    if (ends != (closed ? 0 : 2)) {
        return ::testing::AssertionFailure() << ends << " open ends";
    }
    // Connected: walk from node 0 over the links.
    std::vector<bool> seen(nodes.size(), false);
    std::vector<std::size_t> todo{0};
    seen[0] = true;
    while (!todo.empty()) {
        const std::size_t at = todo.back();
        todo.pop_back();
        for (const auto& [a, b] : links) {
            const std::size_t other = a == at ? b : (b == at ? a : at);
            if (other != at && !seen[other]) {
                seen[other] = true;
                todo.push_back(other);
            }
        }
    }
    if (std::count(seen.begin(), seen.end(), false) != 0) {
        return ::testing::AssertionFailure() << "more than one piece";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace curves::testing
