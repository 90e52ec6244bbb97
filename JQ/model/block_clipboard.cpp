// Copying the block into the clipboard's shared memory, and pasting from it.

#include "JQ/model/block_clipboard.h"

#include <memory>
#include <span>
#include <vector>

#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "platform/shared_memory.h"
#include "wedm/entity_stream.h"
#include "wedm/notifier.h"

namespace jq {

namespace {

// Room the copy keeps free beyond the records.
constexpr std::size_t kClipboardReserve = 20;

template <class Element>
bool InBlock(const Element& e) {
    return e.selected != 0 && e.hidden == 0;
}

// Calls `write(tag, values)` for every record of the block: per layer that is
// on, points, lines, circles and arcs, each list from its tail.
template <class Write>
void ForEachBlockRecord(const CLayerList& drawing, Write write) {
    using namespace wedm::entity_tag;
    for (const auto& layer : drawing) {
        if (layer->on == 0) {
            continue;
        }
        for (auto it = layer->dots.rbegin(); it != layer->dots.rend(); ++it) {
            const CDot& d = **it;
            if (InBlock(d)) {
                const double v[] = {d.x, d.y};
                write(kPoint, v);
            }
        }
        for (auto it = layer->lines.rbegin(); it != layer->lines.rend(); ++it) {
            const CLine& l = **it;
            if (InBlock(l)) {
                const double v[] = {l.x1, l.y1, l.x2, l.y2};
                write(kLine, v);
            }
        }
        for (auto it = layer->circles.rbegin(); it != layer->circles.rend(); ++it) {
            const CCircle& c = **it;
            if (InBlock(c)) {
                const double v[] = {c.cx, c.cy, c.r};
                write(kCircle, v);
            }
        }
        for (auto it = layer->arcs.rbegin(); it != layer->arcs.rend(); ++it) {
            const CArc& a = **it;
            if (InBlock(a)) {
                const double v[] = {a.cx, a.cy, a.x1, a.y1, a.x2, a.y2};
                write(kArcByPoints, v);
            }
        }
    }
}

}  // namespace

int CLayerList::GetClipboardSize() const {
    std::size_t bytes = 0;
    ForEachBlockRecord(
        *this, [&bytes](std::uint8_t tag, const double*) { bytes += wedm::EntityRecordSize(tag); });
    return static_cast<int>(bytes);
}

int CLayerList::CopyBlockToClipboard() {
    const std::size_t bytes = static_cast<std::size_t>(GetClipboardSize());
    if (bytes + kClipboardReserve > kClipboardSize) {
        Workspace().ShowMessage(kClipboardTooLarge, wedm::kMbIconInformation);
        return 1;
    }
    // An empty block leaves the clipboard to what was copied last.
    if (bytes == 0) {
        return 0;
    }
    std::vector<std::uint8_t> block(wedm::kEntityLengthFieldSize + bytes);
    std::size_t at = wedm::kEntityLengthFieldSize;
    ForEachBlockRecord(*this, [&](std::uint8_t tag, const double* values) {
        at += wedm::WriteEntityRecord(block.data() + at, tag, values);
    });
    wedm::PutInt32Le(block.data(), static_cast<std::int32_t>(at));
    auto memory = std::static_pointer_cast<wedm::SharedMemory>(clipboardMapping);
    // One removed from outside reaches no paste any more: it goes before it is held anew, so
    // that its leaving takes nothing of the new one.
    if (memory != nullptr && !memory->StillNamed()) {
        memory.reset();
        clipboardMapping.reset();
    }
    if (memory == nullptr) {
        memory = wedm::SharedMemory::Hold(kClipboardName, kClipboardSize,
                                          wedm::SharedMemory::Where::kRuntimeFolder);
        if (memory != nullptr) {
            // Held until the program ends, so other instances can paste the block; it ends
            // with the last instance that holds it.
            clipboardMapping = memory;
        }
    }
    // Written whole under the lock that pastes copy under: a paste gets this block or the one
    // before, never parts of both.
    if (memory == nullptr || !memory->WriteWhole(block.data(), at)) {
        Workspace().ShowMessage(kClipboardUnavailable, wedm::kMbIconExclamation);
    }
    return 1;
}

int PasteBlockFromClipboard(CLayer& layer, std::int32_t step, std::atomic<int>* waits) {
    // Only as much as the buffer's length field asks for; a length beyond the clipboard takes
    // it whole, and the reader refuses it.
    const auto extent = [](std::span<const std::uint8_t> head) -> std::size_t {
        const std::int32_t total =
            head.size() < wedm::kEntityLengthFieldSize ? 0 : wedm::GetInt32Le(head.data());
        return total > 0 ? static_cast<std::size_t>(total) : head.size();
    };
    std::vector<std::uint8_t> block;
    if (wedm::SharedMemory::CopyWhole(kClipboardName, kClipboardSize, block,
                                      wedm::SharedMemory::Where::kRuntimeFolder, extent,
                                      waits) != wedm::SharedMemory::CopyResult::kCopied) {
        return 0;
    }
    return layer.ReadEntityBuffer(block.data(), block.size(), step);
}

}  // namespace jq
