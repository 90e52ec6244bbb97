#include "wedm/lodrin.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace {

// One output file and one mark for the whole library; the caller is the main program's
// user-interface thread.
std::unique_ptr<wedm::SafeFileWriter> output;
uint32_t mark = 0;
// The code page of the open file writes ASCII as it is: ASCII lines need no converting.
bool asciiAsIs = false;
// Text lines gather here and go to the file a block at a time, so that a file of millions
// of short lines is written at the speed of its bytes. Every other write of the file takes
// what has gathered first.
constexpr std::size_t kLineBlock = 64 * 1024;
// Lines up to this many characters are formed in the block itself.
constexpr std::size_t kShortLine = 256;
char lineBlock[kLineBlock];
std::size_t gathered = 0;
// The bytes of a line that is not short ASCII, kept from line to line.
std::string lineBytes;

bool WriteGathered() {
    const bool ok = gathered == 0 || output->Write(lineBlock, gathered);
    gathered = 0;
    return ok;
}

std::u16string_view View(const char16_t* text) {
    return std::u16string_view(text);
}

bool WriteOffset(int64_t offset) {
    if (offset < 0 || offset > std::numeric_limits<uint32_t>::max())
        return false;
    const auto value = static_cast<uint32_t>(offset);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return output->Write(bytes, sizeof bytes);
}

bool OpenSection() {
    if (!WriteGathered())
        return false;
    const int64_t here = output->Tell();
    if (!WriteOffset(here))
        return false;
    mark = static_cast<uint32_t>(here);
    return true;
}

bool CloseSection() {
    if (!WriteGathered())
        return false;
    const int64_t end = output->Tell();
    return output->Seek(mark) && WriteOffset(end) && output->Seek(end);
}

int32_t Result(bool ok) {
    return ok ? 1 : 0;
}

}  // namespace

extern "C" {

LODRIN_API int32_t OpenTxtFile(const char16_t* path) {
    if (output)
        CloseTxtFile();
    if (path == nullptr || *path == u'\0')
        return 0;
    auto writer = std::make_unique<wedm::SafeFileWriter>();
    if (!writer->Open(wedm::Utf16ToFileName(View(path))))
        return 0;
    output = std::move(writer);
    gathered = 0;
    asciiAsIs = wedm::AnsiKeepsAscii();
    return 1;
}

LODRIN_API int32_t OpenStdFile(const char16_t* path) {
    return OpenTxtFile(path);
}

LODRIN_API int32_t WriteTxtFile(const char16_t* line) {
    if (!output || line == nullptr || output->Failed())
        return 0;
    // Most lines (group codes, numbers) are short and ASCII: formed where they gather.
    if (asciiAsIs) {
        if (kLineBlock - gathered < kShortLine + 2 && !WriteGathered())
            return 0;
        char* const bytes = lineBlock + gathered;
        std::size_t length = 0;
        while (length < kShortLine && line[length] != u'\0' && line[length] < 0x80) {
            bytes[length] = static_cast<char>(line[length]);
            ++length;
        }
        if (line[length] == u'\0') {
            bytes[length] = '\r';
            bytes[length + 1] = '\n';
            gathered += length + 2;
            return 1;
        }
    }
    lineBytes.clear();
    wedm::AppendAnsi(View(line), lineBytes);
    lineBytes += "\r\n";
    if (lineBytes.size() <= kLineBlock - gathered) {
        std::memcpy(lineBlock + gathered, lineBytes.data(), lineBytes.size());
        gathered += lineBytes.size();
        return 1;
    }
    return Result(WriteGathered() && output->Write(lineBytes.data(), lineBytes.size()));
}

LODRIN_API int32_t WriteStdText(const char16_t* text) {
    if (!output || text == nullptr || !WriteGathered())
        return 0;
    const std::string bytes = wedm::Utf16ToUtf16Le(View(text), false) + std::string(2, '\0');
    return Result(output->Write(bytes.data(), bytes.size()));
}

LODRIN_API int32_t WriteStdFile(const void* data, uint32_t count) {
    if (!output || (data == nullptr && count > 0) || !WriteGathered())
        return 0;
    return Result(output->Write(data, count));
}

LODRIN_API int32_t BookMark(int32_t type) {
    if (!output)
        return 0;
    switch (type) {
        case 0:
            return Result(OpenSection());
        case 1:
            return Result(CloseSection());
        case 2:
            return Result(CloseSection() && OpenSection());
        default:
            return 1;
    }
}

LODRIN_API int32_t CloseTxtFile() {
    if (!output)
        return 1;
    const bool ok = WriteGathered() && output->Commit();
    output.reset();
    return Result(ok);
}

LODRIN_API int32_t CloseStdFile() {
    return CloseTxtFile();
}

LODRIN_API void DropTxtFile() {
    output.reset();
    gathered = 0;
}
}
