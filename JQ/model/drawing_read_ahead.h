#pragma once
// A drawing read into a layer list of its own, as the open command reads one before it takes
// the place of the drawing on screen; and such a read on a thread of its own, so that a
// program started on a large drawing builds its window while the drawing is read.

#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "JQ/model/layer_list.h"

namespace jq {

// Reads `path` by its type into `read`, empty, after making its first layer "0", which it
// returns. `why` is the refusal, empty when the drawing was read.
CLayer* ReadDrawingAside(CLayerList& read, const std::u16string& path, std::u16string& why);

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

    // Waits for the read, then says through the calling thread's Workspace(), in order, the
    // messages the reader gave meanwhile, and returns the drawing as ReadDrawingAside: its
    // first layer in `first`, the refusal in `why`. A failure of the reader (out of memory)
    // is thrown here.
    CLayerList& Finish(CLayer*& first, std::u16string& why);

  private:
    void Read() noexcept;

    const std::u16string path_;
    const double curveFitPrecision_;
    const std::int32_t cadBreakStyle_;
    CLayerList read_;
    CLayer* first_ = nullptr;
    std::u16string why_;
    // What the reader said (text, message type), in order.
    std::vector<std::pair<std::u16string, std::int32_t>> said_;
    std::exception_ptr failure_;
    std::thread thread_;
    bool finished_ = false;
};

}  // namespace jq
