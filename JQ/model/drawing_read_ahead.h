#pragma once
// A drawing read into a layer list of its own, as the open command reads one before it takes
// the place of the drawing on screen; and such a read on a thread of its own, so that a
// program started on a large drawing builds its window while the drawing is read.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"

namespace jq {

// Messages (text, message type) in the order they were given.
using SaidMessages = std::vector<std::pair<std::u16string, std::int32_t>>;

// While it lives, what the calling thread says through Workspace() is kept instead of said,
// and everything else goes on to the services in effect before: a reader's messages wait
// until the command has shown what the reader gave.
class MessagesKept : public WorkspaceServices {
  public:
    MessagesKept();
    ~MessagesKept() override;
    MessagesKept(const MessagesKept&) = delete;
    MessagesKept& operator=(const MessagesKept&) = delete;

    // What was said so far, taken out.
    SaidMessages Take() { return std::exchange(said_, {}); }

    std::int32_t CurrentEditStep() const override { return next_.CurrentEditStep(); }
    std::int32_t CtrlKeyHeld() const override { return next_.CtrlKeyHeld(); }
    std::int32_t CopyMode() const override { return next_.CopyMode(); }
    void SetDrawingModifiedFlag(std::int32_t modified) override {
        next_.SetDrawingModifiedFlag(modified);
    }
    std::int32_t DrawingModifiedFlag() const override { return next_.DrawingModifiedFlag(); }
    void SetMessageLine(std::u16string_view text) override { next_.SetMessageLine(text); }
    void ShowProgress(long long done, long long total) override { next_.ShowProgress(done, total); }
    double CurveFitPrecision() const override { return next_.CurveFitPrecision(); }
    std::int32_t CadBreakStyle() const override { return next_.CadBreakStyle(); }
    void LayerListChanged(CLayer* layer, int change) override {
        next_.LayerListChanged(layer, change);
    }
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t type) override {
        said_.emplace_back(text, type);
        return 0;
    }
    void ShowSaveResult(std::int32_t saved, std::u16string_view text) override {
        next_.ShowSaveResult(saved, text);
    }

  private:
    WorkspaceServices& next_;
    WorkspaceServices* const previous_;
    SaidMessages said_;
};

// Says the messages through the calling thread's Workspace(), in order.
void Say(const SaidMessages& said);

// What a drawing read on the side gave.
struct AsideRead {
    CLayer* first = nullptr;  // its layer "0", which takes the single-layer formats
    FileRead read = FileRead::kRefused;
    std::u16string why;  // a refusal the reader did not say itself
    // What the reader said, for the taker to say once it has shown the drawing read, or kept
    // the one on screen.
    SaidMessages said;
};

// Reads `path` by its type into `read`, empty, after making its first layer "0".
AsideRead ReadDrawingAside(CLayerList& read, const std::u16string& path);

class DrawingReadAhead {
  public:
    // Starts reading `path` with these settings of the reader (the workspace's curve-fit
    // precision and CAD break style); without a thread to be had, Finish reads it.
    DrawingReadAhead(std::u16string path, double curveFitPrecision, std::int32_t cadBreakStyle);
    // Waits for the read; a drawing not taken is dropped.
    ~DrawingReadAhead();
    DrawingReadAhead(const DrawingReadAhead&) = delete;
    DrawingReadAhead& operator=(const DrawingReadAhead&) = delete;

    const std::u16string& Path() const { return path_; }
    // True when the read asks the settings the workspace now has.
    bool ReadsWith(double curveFitPrecision, std::int32_t cadBreakStyle) const {
        return curveFitPrecision == curveFitPrecision_ && cadBreakStyle == cadBreakStyle_;
    }

    // Waits for the read and returns the drawing, with what it gave in `result` as
    // ReadDrawingAside gives it; what the reader said is handed over once. A failure of the
    // reader (out of memory) is thrown here.
    CLayerList& Finish(AsideRead& result);

  private:
    void Read() noexcept;

    const std::u16string path_;
    const double curveFitPrecision_;
    const std::int32_t cadBreakStyle_;
    CLayerList read_;
    AsideRead result_;
    std::exception_ptr failure_;
    std::thread thread_;
    bool finished_ = false;
};

}  // namespace jq
