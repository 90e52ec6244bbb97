#pragma once
// The main program's text file: reads lines (UTF-16 after the byte order mark
// FF FE, ANSI otherwise) and writes ANSI lines ended by CR LF. DXF files are read by the
// one DXF tokenizer (wedm/dxf_tokens.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace jq {

class CTextFile {
  public:
    // Open flags (the values of the platform file class).
    static constexpr unsigned modeRead = 0x0000;
    static constexpr unsigned modeWrite = 0x0001;

    // A line longer than this comes in pieces of it.
    static constexpr std::size_t kMaxLineChars = 259;
    // Bytes of one written line before CR LF.
    static constexpr std::size_t kWriteBufferSize = 260;

    CTextFile();
    virtual ~CTextFile();
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    // Non-zero when opened; `osError`, when given, receives errno on failure.
    // A file opened for writing is built beside its target and replaces it on
    // Close, so a failed save leaves the old file whole.
    virtual int Open(const std::filesystem::path& name, unsigned flags, int* osError = nullptr);
    // For a written file: 1 when it was saved.
    int Close();

    // 1 with the next line in `line` (emptied first), empty and one-character lines among
    // them; 0 at the end of the file or after a read error.
    virtual int ReadString(std::u16string& line);
    // The text in the ANSI code page, cut at 260 bytes, then CR LF.
    virtual void WriteString(std::u16string_view text);

    bool IsUtf16() const { return utf16_ != 0; }
    bool IsOpen() const { return reader_.IsOpen() || writer_ != nullptr; }
    // A read error happened (reading stops there as at the end of the file).
    bool ReadFailed() const { return readFailed_; }

  private:
    // Next byte of the file, or -1 at the end.
    int NextByte() {
        if (next_ < end_) {
            return static_cast<unsigned char>(*next_++);
        }
        return Refill() ? static_cast<unsigned char>(*next_++) : -1;
    }
    bool Refill();
    int ReadAnsiLine(std::u16string& line);
    int ReadUtf16Line(std::u16string& line);

    std::uint8_t utf16_ = 0;

    // Into the reader's buffer.
    wedm::FileReader reader_;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    bool readFailed_ = false;
    // Bytes of a double-byte character cut at the end of a line piece.
    std::string carry_;

    std::unique_ptr<wedm::SafeFileWriter> writer_;
};

}  // namespace jq
