#pragma once
// A code file loaded by "载入代码" against the same file opened as a drawing, for the tests and
// the differential fuzz target: both decode a record by one rule, so the loaded code's segments,
// drawn as the open draws a segment, must be the open's very elements, bit for bit, and the lines
// the loader tells must be the records the open tells it left out. What a drawing cannot hold of
// a kept segment (a line too short to draw, a place beyond the drawable range) counts on both
// sides alike.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/model/layer_element_sink.h"
#include "JQ/model/testing/fake_workspace.h"
#include "suite/testing/preview_matches_open.h"
#include "wedm/drawable.h"
#include "wedm/element_sink.h"

namespace suite::testing {

// The loaded code's line and arc records from the origin, each drawn as the open draws the
// segment of a record.
inline void DrawLoadedCode(const jq::CBCodeList& code, wedm::ElementSink& sink) {
    constexpr double kPi = std::numbers::pi;
    double x = 0.0;
    double y = 0.0;
    for (const jq::CBCode& r : code.records) {
        const double ex = x + r.Dx;
        const double ey = y + r.Dy;
        if (wedm::IsLineKind(r.Z)) {
            if (wedm::AllDrawable({x, y, ex, ey})) {
                sink.Line(x, y, ex, ey);
            } else {
                sink.LeftOut();
            }
        } else if (wedm::IsArcKind(r.Z)) {
            const double cx = x - r.StartX;
            const double cy = y - r.StartY;
            if (!wedm::AllDrawable({cx, cy, ex, ey})) {
                sink.LeftOut();
            } else if (std::fabs(r.EndAngle - r.StartAngle - 2.0 * kPi) < 1e-10) {
                wedm::GiveArcByAngles(sink, cx, cy, r.Radius, 0.0, kPi);
                wedm::GiveArcByAngles(sink, cx, cy, r.Radius, kPi, 2.0 * kPi);
            } else {
                wedm::GiveArcByAngles(sink, cx, cy, r.Radius, r.StartAngle, r.EndAngle);
            }
        }
        x = ex;
        y = ey;
    }
}

// What a code file's loading and its opening disagree on: empty when they keep and tell alike.
inline std::vector<std::string> LoadAndOpenDiffer(const std::u16string& path) {
    // Both sides' messages are their own, whatever the caller's workspace records.
    jq::testing::FakeWorkspace workspace;
    jq::CBCodeList loaded;
    const jq::CodeFileReport report = loaded.ReadCodeFile(path);
    jq::CLayerList drawing;
    const bool opened = OpenAsMainProgram(path, drawing);
    const std::size_t told = ToldLeftOut(workspace.shownMessages);

    std::vector<std::string> differences;
    if (!report.refusal.empty() || !opened) {
        if (report.refusal.empty() == opened) {
            differences.push_back("refused by one side only");
        }
        return differences;
    }
    jq::CLayerList expected;
    jq::CLayer* layer = expected.AddLayer(u"0", 1, 0xFFFFFF, 0);
    layer->arcs.pairedCircles = &layer->circles;
    jq::LayerElementSink sink(*layer, 0);
    DrawLoadedCode(loaded, sink);

    const std::size_t loaderTold = report.damaged + sink.LeftOutCount();
    if (loaderTold != told) {
        differences.push_back("told: loaded " + std::to_string(report.damaged) + " lines and " +
                              std::to_string(sink.LeftOutCount()) + " segments not drawn, opened " +
                              std::to_string(told));
    }
    const std::vector<Element> fromLoaded = OpenedElements(expected);
    const std::vector<Element> fromOpen = OpenedElements(drawing);
    if (fromLoaded.size() != fromOpen.size()) {
        differences.push_back("elements: loaded " + std::to_string(fromLoaded.size()) +
                              ", opened " + std::to_string(fromOpen.size()));
        return differences;
    }
    for (std::size_t i = 0; i < fromLoaded.size(); ++i) {
        if (Order(fromLoaded[i], fromOpen[i]) != 0) {
            differences.push_back("element " + std::to_string(i) + ": loaded " +
                                  Describe(fromLoaded[i]) + ", opened " + Describe(fromOpen[i]));
        }
    }
    return differences;
}

}  // namespace suite::testing
