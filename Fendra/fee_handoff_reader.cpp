#include "Fendra/fee_handoff_reader.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/shared_memory.h"

namespace fendra {
namespace {

// The database keeps counts as 16-bit values.
bool CountFits(int32_t v) {
    return v >= 0 && v <= 32767;
}

// Lengths, thickness and prices are never negative, and no job comes near a thousand million:
// the bills name amounts in capital numerals up to the 亿 place only.
constexpr double kValueLimit = 1e9;

bool ValueFits(double v) {
    return std::isfinite(v) && v >= 0.0 && v < kValueLimit;
}

constexpr int kWriteWaits = 100;
constexpr auto kWriteWait = std::chrono::milliseconds(10);

ReadResult ReadFeeHandoffAt(wedm::SharedMemory::Where where, uint32_t sequence,
                            wedm::fee::Block& block, std::string_view mappingName) {
    // Copies, never a mapping: another process of the user may shrink the object while we
    // wait, and a mapping would then die of a bus error. No block is longer than the mapping
    // the main program makes, whatever the object's size.
    std::vector<uint8_t> copy;
    std::vector<uint8_t> methodAgain;
    for (int i = 0; i < kWriteWaits; ++i) {
        if (wedm::SharedMemory::CopyWhole(mappingName, wedm::fee::kFeeMappingSize, copy, where) !=
            wedm::SharedMemory::CopyResult::kCopied)
            return i == 0 ? ReadResult::kNoBlock : ReadResult::kBadBlock;
        int32_t method = 0;
        if (copy.size() < sizeof method)
            return ReadResult::kBadBlock;
        std::memcpy(&method, copy.data(), sizeof method);
        if (method != wedm::fee::kBlockBeingWritten) {
            // A hand-off that began while we copied has set the mark again.
            if (wedm::SharedMemory::CopyWhole(mappingName, sizeof method, methodAgain, where) !=
                    wedm::SharedMemory::CopyResult::kCopied ||
                methodAgain.size() < sizeof method)
                return ReadResult::kBadBlock;
            if (std::memcmp(methodAgain.data(), &method, sizeof method) == 0)
                return ReadFeeBlock(copy.data(), copy.size(), sequence, block);
        }
        std::this_thread::sleep_for(kWriteWait);
    }
    return ReadResult::kBadBlock;
}

}  // namespace

ReadResult ReadFeeBlock(const uint8_t* data, size_t size, uint32_t sequence,
                        wedm::fee::Block& block) {
    wedm::fee::BlockReader reader(data, size);
    if (!reader.Read(block))
        return ReadResult::kBadBlock;
    const wedm::fee::Thumb& t = block.thumb;
    const bool thumbOk = t.bits.size() == wedm::fee::ThumbBitBytes(t.width, t.height) &&
                         t.BlockSize() <= wedm::fee::kMaxThumbBlock;
    if ((block.feeMethod != 0 && block.feeMethod != 1) || !thumbOk || !CountFits(block.copies) ||
        !CountFits(block.threadings) || !CountFits(block.deduct) || !CountFits(block.time) ||
        !CountFits(block.leadL) || !ValueFits(block.cutLength) || !ValueFits(block.thickness) ||
        !ValueFits(block.unitPrice) || !ValueFits(block.piecePrice) || !ValueFits(block.other))
        return ReadResult::kBadBlock;
    return block.sequence == sequence ? ReadResult::kRead : ReadResult::kStale;
}

ReadResult ReadFeeHandoff(uint32_t sequence, wedm::fee::Block& block,
                          std::string_view mappingName) {
    // The main program writes where the system-wide name is free, else in its runtime folder.
    // Only the user's own private objects are read, so nothing another user put anywhere is.
    const ReadResult shared =
        ReadFeeHandoffAt(wedm::SharedMemory::Where::kSystem, sequence, block, mappingName);
    if (shared == ReadResult::kRead)
        return shared;
    const ReadResult own =
        ReadFeeHandoffAt(wedm::SharedMemory::Where::kRuntimeFolder, sequence, block, mappingName);
    return own == ReadResult::kNoBlock ? shared : own;
}

CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments) {
    CommandLine line;
    if (arguments.empty())
        return line;
    const std::u16string& first = arguments[0];
    if (first.starts_with(u"/mdb")) {
        line.mode = CommandLine::kBrowse;
        // The browser follows "/mdb -".
        line.browser = first.size() > 6 ? first.substr(6) : std::u16string();
        return line;
    }
    if (first != wedm::fee::kFeeProgramParameterText || arguments.size() != 2)
        return line;
    uint64_t value = 0;
    const std::u16string& digits = arguments[1];
    if (digits.empty() || digits.size() > 10)
        return line;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return line;
        value = value * 10 + (c - u'0');
    }
    if (value == 0 || value > UINT32_MAX)
        return line;
    line.mode = CommandLine::kAdd;
    line.sequence = static_cast<uint32_t>(value);
    return line;
}

}  // namespace fendra
