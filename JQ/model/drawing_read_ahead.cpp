#include "JQ/model/drawing_read_ahead.h"

#include <exception>
#include <utility>

#include "platform/processors.h"

namespace jq {

MessagesKept::MessagesKept() : next_(Workspace()), previous_(InstallThreadWorkspace(this)) {}

MessagesKept::~MessagesKept() {
    InstallThreadWorkspace(previous_);
}

void Say(const SaidMessages& said) {
    for (const auto& [text, type] : said) {
        Workspace().ShowMessage(text, type);
    }
}

AsideRead ReadDrawingAside(CLayerList& read, const std::u16string& path) {
    AsideRead result;
    MessagesKept kept;
    result.first = read.AddLayer(u"0", 1, 0xFFFFFF, 0);
    result.read = read.OpenDrawingByType(path, result.first, &result.why);
    result.said = kept.Take();
    return result;
}

DrawingReadAhead::DrawingReadAhead(std::u16string path, double curveFitPrecision,
                                   std::int32_t cadBreakStyle)
    : path_(std::move(path)), curveFitPrecision_(curveFitPrecision), cadBreakStyle_(cadBreakStyle) {
    try {
        thread_ = std::thread([this] {
            wedm::StartCleanVectorState();
            Read();
        });
    } catch (const std::exception&) {
        // No thread, or no memory for its start: Finish reads it then.
    }
}

DrawingReadAhead::~DrawingReadAhead() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DrawingReadAhead::Read() noexcept {
    // The reading thread's workspace: the settings it was started with. What the reader sets
    // (the modified flag, the message line) belongs to a drawing not yet shown, which the
    // taker sets afresh; what it says is kept for the taker.
    PlainWorkspaceServices reading;
    reading.curveFitPrecision = curveFitPrecision_;
    reading.cadBreakStyle = cadBreakStyle_;
    WorkspaceServices* previous = InstallThreadWorkspace(&reading);
    try {
        result_ = ReadDrawingAside(read_, path_);
    } catch (...) {
        failure_ = std::current_exception();
    }
    InstallThreadWorkspace(previous);
}

CLayerList& DrawingReadAhead::Finish(AsideRead& result) {
    if (!finished_) {
        finished_ = true;
        if (thread_.joinable()) {
            thread_.join();
        } else {
            Read();
        }
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    result = result_;
    result_.said.clear();
    return read_;
}

}  // namespace jq
