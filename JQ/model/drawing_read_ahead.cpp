#include "JQ/model/drawing_read_ahead.h"

#include <system_error>
#include <utility>

#include "JQ/model/workspace_services.h"
#include "platform/processors.h"

namespace jq {

CLayer* ReadDrawingAside(CLayerList& read, const std::u16string& path, std::u16string& why) {
    CLayer* first = read.AddLayer(u"0", 1, 0xFFFFFF, 0);
    read.OpenDrawingByType(path, first, &why);
    return first;
}

namespace {

// The reading thread's workspace: the settings it was started with, and what the reader says
// kept for the thread that takes the drawing. What the reader sets (the modified flag, the
// message line) belongs to a drawing not yet shown, which the taker sets afresh.
class KeptWorkspace : public PlainWorkspaceServices {
  public:
    explicit KeptWorkspace(std::vector<std::pair<std::u16string, std::int32_t>>& said)
        : said_(said) {}

    std::int32_t ShowMessage(std::u16string_view text, std::int32_t type) override {
        said_.emplace_back(text, type);
        return 0;
    }

  private:
    std::vector<std::pair<std::u16string, std::int32_t>>& said_;
};

}  // namespace

DrawingReadAhead::DrawingReadAhead(std::u16string path, double curveFitPrecision,
                                   std::int32_t cadBreakStyle)
    : path_(std::move(path)), curveFitPrecision_(curveFitPrecision), cadBreakStyle_(cadBreakStyle) {
    try {
        thread_ = std::thread([this] {
            wedm::StartCleanVectorState();
            Read();
        });
    } catch (const std::system_error&) {
        // Finish reads it then.
    }
}

DrawingReadAhead::~DrawingReadAhead() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DrawingReadAhead::Read() noexcept {
    KeptWorkspace kept(said_);
    kept.curveFitPrecision = curveFitPrecision_;
    kept.cadBreakStyle = cadBreakStyle_;
    WorkspaceServices* previous = InstallThreadWorkspace(&kept);
    try {
        first_ = ReadDrawingAside(read_, path_, why_);
    } catch (...) {
        failure_ = std::current_exception();
    }
    InstallThreadWorkspace(previous);
}

CLayerList& DrawingReadAhead::Finish(CLayer*& first, std::u16string& why) {
    if (!finished_) {
        finished_ = true;
        if (thread_.joinable()) {
            thread_.join();
        } else {
            Read();
        }
        for (const auto& [text, type] : said_) {
            Workspace().ShowMessage(text, type);
        }
        said_.clear();
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    first = first_;
    why = why_;
    return read_;
}

}  // namespace jq
