#pragma once
// The main program's text file: reads lines (UTF-16 after the byte order mark
// FF FE, ANSI otherwise), reads DXF files token by token, and writes ANSI lines
// ended by CR LF. A file is read either by lines or by tokens, never both.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "wedm/dxf_values.h"

namespace jq {

// What a caller of ReadString wants done with a line of fewer than three
// characters (line end included): the drawing readers have always taken it as
// the end of the file; code-file readers need blank and one-letter lines.
enum class ShortLine {
    kEndsFile,
    kDelivered,
};

// Packed DXF group codes as ReadGroupCode returns them.
using wedm::dxf::PackGroupCode;

class CTextFile {
  public:
    // Open flags (the values of the platform file class).
    static constexpr unsigned modeRead = 0x0000;
    static constexpr unsigned modeWrite = 0x0001;

    static constexpr std::size_t kTokenBufferSize = 256;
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

    // 1 with the next line in `line` (emptied first), 0 at the end of the file
    // or after a read error.
    virtual int ReadString(std::u16string& line, ShortLine shortLine = ShortLine::kEndsFile);
    // The text in the ANSI code page, cut at 260 bytes, then CR LF.
    virtual void WriteString(std::u16string_view text);

    // The length of the token now in the token buffer, or -1 at the end.
    int ReadToken();
    // The value line of a group, the line right after its code: its length (0 for an empty
    // line, which is an empty value), or -1 at the end. Leading blanks are dropped; the value
    // is kept whole up to wedm::dxf::kLongestValue bytes, and cut beyond.
    int ReadValue();
    // The value just read as a reader may take it: empty when it was cut, so that no part of a
    // value is read as the whole of it (an empty value is no number and names no layer).
    std::string_view ValueView() const { return tokenCut_ ? std::string_view() : TokenView(); }
    // Letter code of a keyword as ReadDxfKeyword gives it, 0 for anything else.
    static int DxfKeyword(std::string_view token);
    // The next ReadToken gives the token just read once more (a reader that met the next
    // entity's keyword leaves it to the driver).
    void UnreadToken() { tokenHeld_ = tokenRead_; }
    // The token just read is held for the next ReadToken.
    bool TokenHeld() const { return tokenHeld_; }
    // The next group code in packed form, or 0 at the end of the file; "0" is
    // 0 only with `zeroIsZero`.
    std::int32_t ReadGroupCode(int zeroIsZero);
    // Letter code of the next token: 'A' ENTITIES ... 'K' VERTEX, 'Z' at the
    // end of the file, 0 for anything else.
    int ReadDxfKeyword();

    // The next group code line as the integer it spells, blanks around it and leading zeros
    // allowed, in `code`. False at the end of the file, and for a line that is no integer,
    // after which BadGroupCode holds: codes and values can then no longer be told apart.
    bool ReadCode(std::int32_t& code);
    bool BadGroupCode() const { return badGroupCode_; }
    // The last line read was the group code 0: the name it gives (the next entity's, the
    // section's end) is the next value, or the token held.
    bool ZeroValueNext() const { return zeroValueNext_ || tokenHeld_; }

    // Text values of a DXF file follow its own code page: an iconv name, or
    // empty for the system ANSI code page. False, leaving the setting as it
    // was, when the name is unknown.
    bool SetTextEncoding(const std::string& iconvName);
    // The token, or other bytes of the file, converted to UTF-16 in that encoding.
    std::u16string DecodeToken() const { return Decode(TokenView()); }
    std::u16string Decode(std::string_view bytes) const;
    // The end of the file was reached by the tokenizer.
    bool EndReached() const { return endReached_; }
    // The last line read ended with the file, without its line end.
    bool LastLineUnended() const { return lineUnended_; }
    // A NUL byte was met in a token: the file is not text.
    bool SawNulByte() const { return sawNul_; }

    // Valid until the next read.
    std::string_view TokenView() const { return {tokenData_, tokenLength_}; }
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
    // The CR or LF ending the line that starts at `from`, or `end`; notes NUL bytes.
    const char* FindLineEnd(const char* from, const char* end);
    int ReadAnsiLine(std::u16string& line, ShortLine shortLine);
    int ReadUtf16Line(std::u16string& line, ShortLine shortLine);

    // The next line's bytes from the first kept one, at most `keep` of them; empty lines are
    // passed over with `skipEmpty`. -1 at the end of the file.
    int ReadLine(bool skipEmpty, std::size_t keep);

    // A token lies in the read buffer, or in token_ when it spans two reads.
    std::string token_;
    const char* tokenData_ = nullptr;
    std::size_t tokenLength_ = 0;
    std::uint8_t utf16_ = 0;

    wedm::FileReader reader_;
    std::vector<char> buffer_;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    bool readFailed_ = false;
    // Bytes of a double-byte character cut at the end of a line piece.
    std::string carry_;

    std::unique_ptr<wedm::SafeFileWriter> writer_;

    bool endReached_ = false;
    bool sawNul_ = false;
    bool tokenHeld_ = false;
    // The last read gave a token, an empty value among them (not the end).
    bool tokenRead_ = false;
    bool zeroValueNext_ = false;
    bool lineUnended_ = false;
    bool badGroupCode_ = false;
    bool tokenCut_ = false;
    // The last line ended with CR: an LF right after it belongs to that line end.
    bool afterCr_ = false;
    // Empty lines met while looking for the end of a CR line end, still to be read.
    std::size_t emptyLines_ = 0;
    std::string encoding_;
    // iconv descriptor for encoding_ (opaque here).
    std::shared_ptr<void> converter_;
};

}  // namespace jq
