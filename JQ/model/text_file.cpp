/*
 * Reads text files line by line into UTF-16 and writes UTF-16 lines out as ANSI with CR LF. Open
 * chooses between a writer committed on Close and a chunked reader; reads pull bytes from the
 * reader's current chunk through next_ and end_, refilling as they run out. A leading FF FE mark
 * switches reading to little-endian UTF-16, otherwise bytes are ANSI. Lines longer than
 * kMaxLineChars come back in pieces, with a cut double-byte character carried to the next piece in
 * carry_.
 */
#include "JQ/model/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/text_codec.h"

namespace jq {

namespace {

// Drops the line end (LF, CR, or both in either order) from the end of `text`.
template <class String>
void StripLineEnd(String& text) {
    // At most two characters are removed, enough for CR LF or LF CR.
    for (int i = 0; i < 2 && !text.empty(); ++i) {
        const auto last = text.back();
        if (last != '\n' && last != '\r') {
            break;
        }
        text.pop_back();
    }
}

}  // namespace

CTextFile::CTextFile() = default;

CTextFile::~CTextFile() {
    Close();
}

int CTextFile::Open(const std::filesystem::path& name, unsigned flags, int* osError) {
    Close();
    if (flags & modeWrite) {
        auto writer = std::make_unique<wedm::SafeFileWriter>();
        if (!writer->Open(name)) {
            if (osError) {
                *osError = errno != 0 ? errno : EACCES;
            }
            return 0;
        }
        writer_ = std::move(writer);
        return 1;
    }
    if (!reader_.Open(name)) {
        if (osError) {
            *osError = errno != 0 ? errno : ENOENT;
        }
        return 0;
    }
    // The lines are read out of the reader's own buffer.
    next_ = end_ = nullptr;
    readFailed_ = false;
    utf16_ = 0;
    const int first = NextByte();
    const char* start = first < 0 ? nullptr : next_ - 1;
    const int second = first < 0 ? -1 : NextByte();
    // Both mark bytes are consumed; any other start, including a single FF, is read again from its
    // first byte.
    if (first == 0xFF && second == 0xFE) {
        utf16_ = 1;
    } else if (first >= 0) {
        // Back to the first byte: it is still in the buffer.
        next_ = start;
    }
    return 1;
}

int CTextFile::Close() {
    int saved = 1;
    if (writer_) {
        // Close returns 0 only when committing a written file fails.
        saved = writer_->Commit() ? 1 : 0;
        writer_.reset();
    }
    reader_.Close();
    next_ = end_ = nullptr;
    // A byte carried from the last piece must not lead the next file.
    carry_.clear();
    return saved;
}

bool CTextFile::Refill() {
    // After a failed chunk read, no further reads are tried.
    if (!reader_.IsOpen() || readFailed_) {
        return false;
    }
    const std::string_view chunk = reader_.ReadChunk();
    if (chunk.empty()) {
        // The pointers stay, so the byte before them can still be stepped back to.
        readFailed_ = reader_.Failed();
        return false;
    }
    next_ = chunk.data();
    end_ = next_ + chunk.size();
    return true;
}

int CTextFile::ReadString(std::u16string& line) {
    line.clear();
    if (!reader_.IsOpen()) {
        return 0;
    }
    return utf16_ ? ReadUtf16Line(line) : ReadAnsiLine(line);
}

int CTextFile::ReadAnsiLine(std::u16string& line) {
    std::string raw = std::move(carry_);
    carry_.clear();
    bool ended = false;
    // A line longer than kMaxLineChars bytes ends this piece unfinished, and the next call
    // continues it.
    while (raw.size() < kMaxLineChars) {
        const int byte = NextByte();
        if (byte < 0) {
            break;
        }
        if (byte == '\r') {
            // Text mode: CR LF arrives as LF.
            const int after = NextByte();
            if (after == '\n') {
                raw.push_back('\n');
                ended = true;
                break;
            }
            raw.push_back('\r');
            if (after < 0) {
                break;
            }
            // A lone CR is kept, and the byte after it is stepped back over so the next pass reads
            // it.
            --next_;
            continue;
        }
        raw.push_back(static_cast<char>(byte));
        if (byte == '\n') {
            ended = true;
            break;
        }
    }
    // Returns 0 only when no byte was left: the end of the file.
    if (raw.empty()) {
        return 0;
    }
    if (!ended) {
        // A piece cut inside a double-byte character keeps its lead byte for
        // the next piece.
        const std::size_t whole = wedm::AnsiCompletePrefix(raw);
        // A whole of 0 leaves the piece as it is, so the cut never empties a piece.
        if (whole > 0 && whole < raw.size()) {
            carry_ = raw.substr(whole);
            raw.resize(whole);
        }
    }
    StripLineEnd(raw);
    line = wedm::AnsiToUtf16(raw);
    return 1;
}

int CTextFile::ReadUtf16Line(std::u16string& line) {
    std::u16string raw;
    // Units are little-endian, low byte first; an odd byte at the end yields no unit.
    auto nextUnit = [this]() -> int {
        const int low = NextByte();
        if (low < 0) {
            return -1;
        }
        const int high = NextByte();
        if (high < 0) {
            return -1;
        }
        return low | (high << 8);
    };
    while (raw.size() < kMaxLineChars) {
        const int unit = nextUnit();
        if (unit < 0) {
            break;
        }
        if (unit == u'\r') {
            const int after = nextUnit();
            if (after == u'\n') {
                raw.push_back(u'\n');
                break;
            }
            // A CR not followed by LF is kept, and the unit after it is pushed too instead of
            // being read again.
            raw.push_back(u'\r');
            if (after < 0) {
                break;
            }
            raw.push_back(static_cast<char16_t>(after));
            if (after == u'\n') {
                break;
            }
            continue;
        }
        raw.push_back(static_cast<char16_t>(unit));
        if (unit == u'\n') {
            break;
        }
    }
    if (raw.empty()) {
        return 0;
    }
    StripLineEnd(raw);
    line = std::move(raw);
    return 1;
}

void CTextFile::WriteString(std::u16string_view text) {
    // Without an open writer the text is dropped.
    if (!writer_) {
        return;
    }
    // The ANSI bytes are cut to kWriteBufferSize - 1; in the tests a 300-character line comes out
    // as 259 bytes.
    const std::string bytes = wedm::Utf16ToAnsiLimited(text, kWriteBufferSize - 1);
    writer_->Write(bytes.data(), bytes.size());
    writer_->Write("\r\n", 2);
}

}  // namespace jq
