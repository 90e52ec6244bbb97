/*
 * Turns a code list into a hand-off block for the link program and writes that block either into
 * shared memory or into a runtime file. BuildHandoffBlock copies the list's kind, start point and
 * keep flag, then each record field by field. The caller checks FitsCodeMapping before calling
 * WriteCodeHandoffMapping. Both writers serialise the same block, each in its own form.
 */
#include "JQ/code/code_handoff.h"

#include <vector>

#include "platform/folders.h"
#include "platform/shared_memory.h"
#include "wedm/calvex.h"

namespace jq {

wedm::handoff::Block BuildHandoffBlock(const CBCodeList& list, std::u16string_view senderPath,
                                       std::int32_t keepZeros) {
    wedm::handoff::Block block;
    block.senderPath = senderPath;
    block.codeKind = list.CodeType;
    block.keepAxis = keepZeros;
    block.startX = list.StartPt.x;
    block.startY = list.StartPt.y;
    // For the D4B kinds the record's signed 4B value travels; for every other kind the unsigned
    // R4B travels.
    const bool directed =
        list.CodeType == wedm::code_kind::kD4B || list.CodeType == wedm::code_kind::kD4BHang;
    block.records.reserve(list.records.size());
    for (const CBCode& r : list.records) {
        wedm::handoff::Record out;
        // Only the low byte of G is kept, so a G of u'D' (0x44) gives letter 0x44.
        out.letter = static_cast<std::uint8_t>(r.G & 0xFF);
        out.kind = r.Z;
        out.bx = r.Bx;
        out.by = r.By;
        out.bj = r.BJ;
        out.v = directed ? r.Signed4B : r.R4B;
        out.startX = r.StartX;
        out.startY = r.StartY;
        out.dx = r.Dx;
        out.dy = r.Dy;
        block.records.push_back(out);
    }
    return block;
}

bool FitsCodeMapping(const wedm::handoff::Block& block) {
    return wedm::handoff::BlockSize(block, wedm::handoff::Form::kMapping) <=
           wedm::handoff::kCodeMappingSize;
}

bool WriteCodeHandoffMapping(wedm::SharedMemory& mapping, const wedm::handoff::Block& block) {
    const std::vector<std::uint8_t> bytes = WriteBlock(block, wedm::handoff::Form::kMapping);
    return mapping.WriteWhole(bytes.data(), bytes.size());
}

bool WriteCodeHandoffFile(std::string_view name, const wedm::handoff::Block& block) {
    return wedm::ReplaceRuntimeFile(name, WriteBlock(block, wedm::handoff::Form::kFile));
}

}  // namespace jq
