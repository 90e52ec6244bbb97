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

// Each layer's attributes and the counts of its element lists, the drawing's marks and texts:
// all a reader adds to or sets. Readers only append, so counts are enough to take it back.
class DrawingSnapshot {
  public:
    explicit DrawingSnapshot(CLayerList& drawing)
        : drawing_(drawing),
          info_(drawing.info),
          marks_(drawing.marks.GetCount()),
          modified_(Workspace().DrawingModifiedFlag()),
          overflow_(drawing.layerOverflow) {
        for (const auto& layer : drawing) {
            layers_.push_back(
                {layer->on,
                 layer->unlisted,
                 layer->colour,
                 layer->penWidth,
                 layer->correction,
                 {layer->dots.GetCount(), layer->lines.GetCount(), layer->circles.GetCount(),
                  layer->arcs.GetCount(), layer->refers.GetCount()}});
        }
    }

    void Restore() {
        while (drawing_.GetCount() > layers_.size()) {
            drawing_.DeleteLayer(std::prev(drawing_.end()));
        }
        std::size_t index = 0;
        for (const auto& layer : drawing_) {
            const Layer& was = layers_[index++];
            layer->on = was.on;
            layer->unlisted = was.unlisted;
            layer->colour = was.colour;
            layer->penWidth = was.penWidth;
            layer->correction = was.correction;
            Truncate(layer->dots, was.counts[0]);
            Truncate(layer->lines, was.counts[1]);
            Truncate(layer->circles, was.counts[2]);
            Truncate(layer->arcs, was.counts[3]);
            Truncate(layer->refers, was.counts[4]);
        }
        Truncate(drawing_.marks, marks_);
        drawing_.info = info_;
        drawing_.layerOverflow = overflow_;
        Workspace().SetDrawingModifiedFlag(modified_);
    }

  private:
    struct Layer {
        std::int32_t on;
        std::int32_t unlisted;
        std::int32_t colour;
        std::int32_t penWidth;
        double correction;
        std::array<std::size_t, 5> counts;
    };

    template <class T>
    static void Truncate(OwningList<T>& list, std::size_t count) {
        while (list.GetCount() > count) {
            list.Items().pop_back();
        }
    }

    CLayerList& drawing_;
    std::vector<Layer> layers_;
    DrawingInfo info_;
    std::size_t marks_;
    std::int32_t modified_;
    std::int32_t overflow_;
};

}  // namespace jq
