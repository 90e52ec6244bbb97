#include "JQ/code/code_handoff.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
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
    const bool directed =
        list.CodeType == wedm::code_kind::kD4B || list.CodeType == wedm::code_kind::kD4BHang;
    block.records.reserve(list.records.size());
    for (const CBCode& r : list.records) {
        wedm::handoff::Record out;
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

namespace {

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteCodeHandoffFile(std::string_view name, const wedm::handoff::Block& block) {
    const std::filesystem::path folder = wedm::RuntimeFolder();
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    // One left by a write that was cut off goes first; the name is never written through a
    // link put in its place.
    const std::string part = std::string(name) + ".part";
    ::unlink((folder / part).c_str());
    const int fd = wedm::CreateRuntimeFileExclusive(part);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, WriteBlock(block, wedm::handoff::Form::kFile));
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename((folder / part).c_str(), (folder / std::string(name)).c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok)
        return true;
    ::unlink((folder / part).c_str());
    errno = error != 0 ? error : EIO;
    return false;
}

}  // namespace jq
