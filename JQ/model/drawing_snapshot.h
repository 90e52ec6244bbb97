#pragma once
// What a drawing held before a file was read into it, to take a refused file back out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"

namespace jq {

// Counts of each element list of every layer, to take a refused file back out.
class DrawingSnapshot {
  public:
    explicit DrawingSnapshot(CLayerList& drawing)
        : drawing_(drawing),
          modified_(Workspace().DrawingModifiedFlag()),
          overflow_(drawing.layerOverflow) {
        for (const auto& layer : drawing) {
            counts_.push_back({layer->dots.GetCount(), layer->lines.GetCount(),
                               layer->circles.GetCount(), layer->arcs.GetCount(),
                               layer->refers.GetCount()});
        }
    }

    void Restore() {
        while (drawing_.GetCount() > counts_.size()) {
            drawing_.DeleteLayer(std::prev(drawing_.end()));
        }
        std::size_t index = 0;
        for (const auto& layer : drawing_) {
            const auto& count = counts_[index++];
            Truncate(layer->dots, count[0]);
            Truncate(layer->lines, count[1]);
            Truncate(layer->circles, count[2]);
            Truncate(layer->arcs, count[3]);
            Truncate(layer->refers, count[4]);
        }
        drawing_.layerOverflow = overflow_;
        Workspace().SetDrawingModifiedFlag(modified_);
    }

  private:
    template <class T>
    static void Truncate(OwningList<T>& list, std::size_t count) {
        while (list.GetCount() > count) {
            list.Items().pop_back();
        }
    }

    CLayerList& drawing_;
    std::vector<std::array<std::size_t, 5>> counts_;
    std::int32_t modified_;
    std::int32_t overflow_;
};

}  // namespace jq
