// Undo and redo by edit step: elements are never copied; each records the step
// that made it and the step that deleted it, and undo flips visibility by step.

#include <cstddef>

#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

template <class List>
std::size_t ToggleList(List& list, std::int32_t step) {
    std::size_t toggled = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto& element = **it;
        if (element.createdStep == step || element.deletedStep == step) {
            element.hidden ^= 1;
            ++toggled;
        }
    }
    return toggled;
}

// Returns how many elements were freed.
template <class List>
std::size_t PurgeList(List& list, std::int32_t step) {
    return RemoveFromTail(list, [step](auto& element) {
        if (element.hidden == 0) {
            element.deletedStep = ALIVE_STEP;
            element.createdStep = element.createdStep == step ? 1 : 0;
            return false;
        }
        if (element.deletedStep == step) {
            element.createdStep = 0;
            element.deletedStep = 1;
            return false;
        }
        return true;
    });
}

}  // namespace

void CLayerList::ToggleStep(std::int32_t step) {
    std::size_t drawingChanges = 0;
    for (const auto& layer : Items()) {
        ToggleList(layer->refers, step);
        drawingChanges += ToggleList(layer->dots, step);
        drawingChanges += ToggleList(layer->lines, step);
        drawingChanges += ToggleList(layer->circles, step);
        drawingChanges += ToggleList(layer->arcs, step);
    }
    drawingChanges += ToggleList(marks, step);
    // An undone or redone edit changes the drawing as much as the edit did.
    if (drawingChanges != 0) {
        MarkDrawingModified();
    }
}

void CLayerList::PurgeStep(std::int32_t step) {
    std::size_t freed = 0;
    for (const auto& layer : Items()) {
        PurgeList(layer->refers, step);
        freed += PurgeList(layer->dots, step);
        freed += PurgeList(layer->lines, step);
        freed += PurgeList(layer->circles, step);
        freed += PurgeList(layer->arcs, step);
    }
    freed += PurgeList(marks, step);
    if (freed != 0) {
        MarkDrawingModified();
    }
}

}  // namespace jq
