// The contour trace that code generation runs before it makes code.

#include <cmath>

#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

constexpr double kClosureTolerance = 0.01;

bool PathClosed(const CTrackList& path) {
    return path.state >= 2 &&
           std::hypot(path.endX - path.cutInX, path.endY - path.cutInY) <= kClosureTolerance;
}

}  // namespace

std::int32_t CJQWedmView::TraceClosedContour() {
    CTrackList& path = codeList.Path;
    talkPane.SetPrompt(u"正在检查图形闭合(Esc键终止)...");
    // A contour of one element (a circle) is closed by its first element: going on
    // would take it round a second time.
    if (PathClosed(path)) {
        path.closed = 1;
        return 0;
    }
    int ways = layers.CollectArrows(&codeList);
    while (ways == 1) {
        if (ui.PollStop()) {
            codeList.GenStatus = code_result::kStopped;
            return 0;
        }
        ui.ShowWaitCursor(true);
        path.AddTrack(codeList.Arrows.arrows.front());
        if (PathClosed(path)) {
            path.closed = 1;
            ui.ShowWaitCursor(false);
            return 0;
        }
        ways = layers.CollectArrows(&codeList);
        ui.ShowWaitCursor(false);
    }
    return ways;
}

}  // namespace jq
