/*
 * Manages the drawing's ordered layers: it finds or creates a layer by a case-folded name, deletes
 * layers with their elements, empties the whole drawing or hands it over, and keeps the path, file
 * name and title in step. Each layer added or removed is reported to the workspace before the list
 * changes. Removing elements marks the drawing modified. Extents of the visible drawing are
 * measured on the calling thread for small drawings and split into one task per element run for
 * large ones.
 */
#include "JQ/model/layer_list.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQ/model/element_pool.h"
#include "JQ/model/extents_box.h"
#include "JQ/model/workspace_services.h"
#include "platform/parallel.h"
#include "platform/text_codec.h"

namespace jq {

namespace {

// Case folding of the scripts with case that layer names use.
char16_t FoldCase(char16_t c) {
    // Each upper-case letter in these ranges maps to its lower-case partner by a fixed offset,
    // e.g. 'A' (0x41) + 0x20 gives 'a' (0x61); 0xD7 and 0x3A2 inside the ranges are skipped.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return static_cast<char16_t>(c + 0x20);
    }
    // This block lies 0x50 below its lower-case partners, so 0x400 maps to 0x450.
    if (c >= 0x400 && c <= 0x40F) {
        return static_cast<char16_t>(c + 0x50);
    }
    if (c >= 0xFF21 && c <= 0xFF3A) {  // fullwidth Latin
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

// Cap on names from AddLayerMultiByte; longer ones are cut to this many UTF-16 units.
constexpr std::size_t kMaxLayerNameLength = 2048;

bool IsPathSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// Below this many elements on the shown layers the extents are measured on the
// calling thread: starting threads would cost more than they save.
constexpr std::size_t kParallelExtentsCount = 20000;

// The shown elements from `first` up to `last`.
template <class Position>
void GrowByElements(ExtentsBox& box, Position first, Position last) {
    for (; first != last; ++first) {
        // Hidden elements, those of undone edits, are left out of the box.
        if ((*first)->hidden == 0) {
            box.Add(**first);
        }
    }
}

template <class List>
void GrowByList(ExtentsBox& box, const List& list) {
    GrowByElements(box, list.begin(), list.end());
}

}  // namespace

// Equal only with the same number of UTF-16 units, compared after folding each one: "Layer" and
// "LAYER" match, "Layer" and "Layer " do not.
bool SameLayerName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

CLayerList::CLayerList() : fileName(u"无标题.JQ") {}

// ClearDrawing deletes every layer through DeleteLayer, so destroying the list reports each
// layer's removal to the workspace.
CLayerList::~CLayerList() {
    ClearDrawing();
}

CLayer* CLayerList::AddLayer(std::u16string_view name, std::int32_t penWidth, std::int32_t colour,
                             int select) {
    if (name.empty()) {
        return GetHead();
    }
    for (const auto& layer : Items()) {
        // An existing match is returned as it is; the pen width, colour and select arguments are
        // then ignored.
        if (SameLayerName(layer->name, name)) {
            return layer.get();
        }
    }
    auto layer = std::make_unique<CLayer>();
    layer->name = name;
    layer->on = 1;
    layer->unlisted = 0;
    layer->correction = 0.0;
    layer->AddAxes();
    layer->colour = colour;
    layer->penWidth = penWidth;
    // The workspace hears of the layer before AddTail takes ownership; `select` only chooses which
    // change is reported.
    Workspace().LayerListChanged(layer.get(), select != 0 ? layer_list_change::kAddedAndSelected
                                                          : layer_list_change::kAdded);
    return AddTail(std::move(layer));
}

CLayer* CLayerList::AddLayerMultiByte(std::string_view ansiName) {
    // Once the list already holds kImportLayerLimit layers, every further name goes to the head
    // layer and the overflow flag is set for the importer to see.
    if (GetCount() >= kImportLayerLimit) {
        layerOverflow = 1;
        return GetHead();
    }
    std::u16string name = wedm::AnsiToUtf16(ansiName);
    // Longer names than the conversion buffer holds are cut, not dropped.
    if (name.size() > kMaxLayerNameLength) {
        name.resize(kMaxLayerNameLength);
    }
    // Imported layers get pen width 1 and colour 0xFFFFFF and are not selected.
    return AddLayer(name, 1, 0xFFFFFF, 0);
}

void CLayerList::DeleteLayer(Position position) {
    CLayer* layer = position->get();
    // The element lists are emptied before the workspace is told, so the layer it hears about is
    // already blank.
    layer->dots.DeleteAllElements();
    layer->lines.DeleteAllElements();
    layer->circles.DeleteAllElements();
    layer->arcs.DeleteAllElements();
    layer->refers.DeleteAllElements();
    Workspace().LayerListChanged(layer, layer_list_change::kRemoving);
    RemoveAt(position);
}

void CLayerList::ClearDrawing() {
    ResetInfo();
    marks.DeleteAllElements();
    // Every layer's elements first, the lists emptied in turn.
    InterleavedRemoval removal;
    // Checked before removal, since afterwards every list is empty; only dots, lines, circles and
    // arcs count toward marking the drawing modified.
    bool drawn = false;
    for (const auto& layer : Items()) {
        drawn = drawn || !layer->dots.IsEmpty() || !layer->lines.IsEmpty() ||
                !layer->circles.IsEmpty() || !layer->arcs.IsEmpty();
        removal.Add(layer->dots);
        removal.Add(layer->lines);
        removal.Add(layer->circles);
        removal.Add(layer->arcs);
        removal.Add(layer->refers);
    }
    removal.RemoveAll();
    pool::TidyThreadPools();
    if (drawn) {
        MarkDrawingModified();
    }
    // The layers, now without elements, leave one at a time through DeleteLayer, so the workspace
    // hears of each.
    while (!IsEmpty()) {
        DeleteLayer(begin());
    }
}

// No element is freed here: each layer leaves the list in order with its elements attached, and
// any non-empty list, refers included, marks the drawing modified.
std::vector<std::unique_ptr<CLayer>> CLayerList::RetireLayers() {
    ResetInfo();
    marks.DeleteAllElements();
    std::vector<std::unique_ptr<CLayer>> retired;
    while (!IsEmpty()) {
        CLayer* layer = GetHead();
        if (!layer->dots.IsEmpty() || !layer->lines.IsEmpty() || !layer->circles.IsEmpty() ||
            !layer->arcs.IsEmpty() || !layer->refers.IsEmpty()) {
            MarkDrawingModified();
        }
        Workspace().LayerListChanged(layer, layer_list_change::kRemoving);
        // The loop always takes the head, so the vector keeps the list's order; Detach passes
        // ownership to it.
        retired.push_back(Detach(begin()));
    }
    return retired;
}

void CLayerList::ResetInfo() {
    path.clear();
    info = DrawingInfo{};
}

// Gives the smallest positive number, in decimal, that no layer name matches: with layers "1", "2"
// and "4" it yields "3". The loop ends because no more numbers can be taken than there are layers.
void CLayerList::NextLayerName(std::u16string& name) const {
    for (int n = 1;; ++n) {
        const std::string digits = std::to_string(n);
        // The digits are ASCII, so each char widens to the same char16_t.
        const std::u16string candidate(digits.begin(), digits.end());
        const bool taken = std::any_of(Items().begin(), Items().end(), [&](const auto& layer) {
            return SameLayerName(layer->name, candidate);
        });
        if (!taken) {
            name = candidate;
            return;
        }
    }
}

void CLayerList::SetPathName(std::u16string_view pathName) {
    path = pathName;
    // Searching from the end finds the last '\\' or '/'; its base() points just past it, or at the
    // start when there is none: "D:/work/a.JQ" gives "a.JQ", while "a.JQ" stays whole.
    const auto separator = std::find_if(path.rbegin(), path.rend(), IsPathSeparator);
    fileName = std::u16string(separator.base(), path.end());
    // An existing title is kept; only an empty one takes the file name.
    if (info.title.empty()) {
        info.title = fileName;
    }
}

void CLayerList::GetBaseFileName(std::u16string_view folder, std::u16string& name) const {
    // Without a path or a folder, `name` is left untouched.
    if (path.empty() || folder.empty()) {
        return;
    }
    // A path that contains the folder text yields just the file name; otherwise the full path is
    // used.
    name = path.find(folder) != std::u16string::npos ? fileName : path;
    // The part from the last dot is cut only when some dot sits past the first character: ".JQ"
    // stays as it is, "a.JQ" becomes "a".
    if (name.find(u'.', 1) != std::u16string::npos) {
        name.erase(name.rfind(u'.'));
    }
}

int CLayerList::GetDrawingExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    // Counts the elements of shown layers, hidden ones included, to choose between the two ways of
    // measuring.
    std::size_t count = 0;
    for (const auto& layer : Items()) {
        if (layer->on != 0) {
            count += layer->dots.GetCount() + layer->lines.GetCount() + layer->circles.GetCount() +
                     layer->arcs.GetCount();
        }
    }
    ExtentsBox box;
    // For example, shown layers with 15000 and 6000 elements give 21000, which takes the parallel
    // branch.
    if (count < kParallelExtentsCount) {
        for (const auto& layer : Items()) {
            if (layer->on != 0) {
                GrowByList(box, layer->dots);
                GrowByList(box, layer->lines);
                GrowByList(box, layer->circles);
                GrowByList(box, layer->arcs);
            }
        }
    } else {
        // The runs of every list at once; lists know where their runs begin.
        std::vector<std::function<void(ExtentsBox&)>> runs;
        const auto addRuns = [&runs](const auto& list) {
            for (const auto& run : list.Runs()) {
                // The run is captured by value, so the task keeps its begin and end positions
                // after addRuns returns.
                runs.emplace_back(
                    [run](ExtentsBox& part) { GrowByElements(part, run.first, run.second); });
            }
        };
        for (const auto& layer : Items()) {
            if (layer->on != 0) {
                addRuns(layer->dots);
                addRuns(layer->lines);
                addRuns(layer->circles);
                addRuns(layer->arcs);
            }
        }
        // Each task grows only its own box, so tasks share no writes; the boxes are merged on this
        // thread afterwards.
        std::vector<ExtentsBox> parts(runs.size());
        wedm::RunTasks(runs.size(), [&](std::size_t i) { runs[i](parts[i]); });
        for (const ExtentsBox& part : parts) {
            box.Merge(part);
        }
    }
    return box.Report(minX, minY, maxX, maxY);
}

}  // namespace jq
