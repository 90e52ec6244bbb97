#include "JQ/model/text_file.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/text_codec.h"
#include "wedm/ascii_case.h"
#include "wedm/dxf_entity_record.h"
#include "wedm/line_end.h"

namespace jq {

namespace {

constexpr std::int64_t kReadChunk = 64 * 1024;
constexpr std::int64_t kLeastReadChunk = 4 * 1024;

using wedm::FindLineEndOrNul;

// Blanks before a token: space, tab and the line ends.
inline bool IsBlank(char c) {
    constexpr std::uint64_t kBlanks =
        (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r');
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && ((kBlanks >> byte) & 1) != 0;
}

// Drops the line end (LF, CR, or both in either order) from the end of `text`.
template <class String>
void StripLineEnd(String& text) {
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
    // A small file is read in one chunk of its own size.
    buffer_.resize(static_cast<std::size_t>(
        std::clamp<std::int64_t>(reader_.Size(), kLeastReadChunk, kReadChunk)));
    next_ = end_ = buffer_.data();
    readFailed_ = false;
    endReached_ = false;
    afterCr_ = false;
    emptyLines_ = 0;
    tokenHeld_ = false;
    token_.reserve(wedm::dxf::kLongestValue);
    sawNul_ = false;
    utf16_ = 0;
    const int first = NextByte();
    const int second = first < 0 ? -1 : NextByte();
    if (first == 0xFF && second == 0xFE) {
        utf16_ = 1;
    } else {
        // Back to the first byte: it is still in the buffer.
        next_ = buffer_.data();
    }
    return 1;
}

int CTextFile::Close() {
    int saved = 1;
    if (writer_) {
        saved = writer_->Commit() ? 1 : 0;
        writer_.reset();
    }
    reader_.Close();
    next_ = end_ = nullptr;
    carry_.clear();
    return saved;
}

bool CTextFile::Refill() {
    if (!reader_.IsOpen() || readFailed_) {
        return false;
    }
    const std::size_t got = reader_.Read(buffer_.data(), buffer_.size());
    if (got == 0) {
        // The pointers stay, so the byte before them can still be stepped back to.
        readFailed_ = reader_.Failed();
        return false;
    }
    next_ = buffer_.data();
    end_ = next_ + got;
    return true;
}

int CTextFile::ReadString(std::u16string& line, ShortLine shortLine) {
    line.clear();
    if (!reader_.IsOpen()) {
        return 0;
    }
    return utf16_ ? ReadUtf16Line(line, shortLine) : ReadAnsiLine(line, shortLine);
}

int CTextFile::ReadAnsiLine(std::u16string& line, ShortLine shortLine) {
    std::string raw = std::move(carry_);
    carry_.clear();
    bool ended = false;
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
            --next_;
            continue;
        }
        raw.push_back(static_cast<char>(byte));
        if (byte == '\n') {
            ended = true;
            break;
        }
    }
    if (raw.empty()) {
        return 0;
    }
    if (shortLine == ShortLine::kEndsFile && raw.size() < 3) {
        return 0;
    }
    if (!ended) {
        // A piece cut inside a double-byte character keeps its lead byte for
        // the next piece.
        const std::size_t whole = wedm::AnsiCompletePrefix(raw);
        if (whole > 0 && whole < raw.size()) {
            carry_ = raw.substr(whole);
            raw.resize(whole);
        }
    }
    StripLineEnd(raw);
    line = wedm::AnsiToUtf16(raw);
    return 1;
}

int CTextFile::ReadUtf16Line(std::u16string& line, ShortLine shortLine) {
    std::u16string raw;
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
    if (shortLine == ShortLine::kEndsFile && raw.size() < 3) {
        return 0;
    }
    StripLineEnd(raw);
    line = std::move(raw);
    return 1;
}

void CTextFile::WriteString(std::u16string_view text) {
    if (!writer_) {
        return;
    }
    const std::string bytes = wedm::Utf16ToAnsiLimited(text, kWriteBufferSize - 1);
    writer_->Write(bytes.data(), bytes.size());
    writer_->Write("\r\n", 2);
}

inline const char* CTextFile::FindLineEnd(const char* from, const char* end) {
    const char* stop = FindLineEndOrNul(from, end);
    // A NUL byte marks the file as not text; the token still runs to the line end.
    while (stop < end && *stop == '\0') {
        sawNul_ = true;
        stop = FindLineEndOrNul(stop + 1, end);
    }
    return stop;
}

int CTextFile::ReadToken() {
    if (tokenHeld_) {
        tokenHeld_ = false;
        return static_cast<int>(tokenLength_);
    }
    return ReadLine(true, kTokenBufferSize - 1);
}

int CTextFile::ReadValue() {
    zeroValueNext_ = false;
    if (tokenHeld_) {
        tokenHeld_ = false;
        return static_cast<int>(tokenLength_);
    }
    return ReadLine(false, wedm::dxf::kLongestValue);
}

int CTextFile::ReadLine(bool skipEmpty, std::size_t keep) {
    tokenCut_ = false;
    tokenRead_ = true;
    // CR LF is one line end, and so is the CR CR LF of a file whose line ends were converted
    // twice; CRs that no LF follows end empty lines of their own.
    if (afterCr_) {
        afterCr_ = false;
        std::size_t crs = 0;
        while (next_ < end_ || Refill()) {
            if (*next_ == '\r') {
                ++crs;
                ++next_;
                continue;
            }
            if (*next_ == '\n') {
                ++next_;
                crs = 0;
            }
            break;
        }
        emptyLines_ = crs;
    }
    if (emptyLines_ > 0) {
        if (skipEmpty) {
            emptyLines_ = 0;
        } else {
            --emptyLines_;
            tokenData_ = token_.data();
            tokenLength_ = 0;
            return 0;
        }
    }
    // Blanks before the token; with `skipEmpty` line ends too.
    for (;;) {
        while (next_ < end_ && (skipEmpty ? IsBlank(*next_) : (*next_ == ' ' || *next_ == '\t'))) {
            ++next_;
        }
        if (next_ < end_) {
            break;
        }
        if (!Refill()) {
            endReached_ = true;
            tokenRead_ = false;
            tokenData_ = token_.data();
            tokenLength_ = 0;
            return -1;
        }
    }
    // Usually the whole line is in the buffer: the token is read where it lies.
    const char* stop = FindLineEnd(next_, end_);
    if (stop < end_) {
        const std::size_t length = static_cast<std::size_t>(stop - next_);
        tokenData_ = next_;
        tokenLength_ = length < keep ? length : keep;
        tokenCut_ = length > keep;
        afterCr_ = *stop == '\r';
        next_ = stop + 1;
        endReached_ = false;
        lineUnended_ = false;
        return static_cast<int>(tokenLength_);
    }
    // The line runs past the buffer: it is gathered piece by piece.
    token_.clear();
    bool ended = false;
    for (;;) {
        stop = FindLineEnd(next_, end_);
        const std::size_t length = static_cast<std::size_t>(stop - next_);
        const std::size_t room = keep - token_.size();
        tokenCut_ = tokenCut_ || length > room;
        token_.append(next_, length < room ? length : room);
        next_ = stop;
        if (stop < end_) {
            // The line end is consumed with the token.
            afterCr_ = *stop == '\r';
            ++next_;
            break;
        }
        if (!Refill()) {
            ended = true;
            break;
        }
    }
    endReached_ = ended;
    lineUnended_ = ended;
    tokenData_ = token_.data();
    tokenLength_ = token_.size();
    return static_cast<int>(tokenLength_);
}

int CTextFile::DxfKeyword(std::string_view token) {
    return wedm::dxf::Keyword(token);
}

std::int32_t CTextFile::ReadGroupCode(int zeroIsZero) {
    for (;;) {
        if (ReadToken() < 0) {
            return 0;
        }
        if (tokenData_[0] >= '0' && tokenData_[0] <= '9') {
            break;
        }
    }
    if (tokenLength_ == 1 && tokenData_[0] == '0' && zeroIsZero) {
        return 0;
    }
    return PackGroupCode(TokenView());
}

bool CTextFile::ReadCode(std::int32_t& code) {
    zeroValueNext_ = false;
    if (ReadToken() < 0) {
        return false;
    }
    const std::string_view token = TokenView();
    // Codes as writers mostly write them ("0", "10", "330") are read as they stand.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!token.empty() && token.size() <= 3 && digit(token[0]) &&
        (token.size() < 2 || digit(token[1])) && (token.size() < 3 || digit(token[2]))) {
        std::int32_t number = 0;
        for (const char c : token) {
            number = number * 10 + (c - '0');
        }
        code = number;
    } else if (!wedm::dxf::ParseGroupCode(token, code)) {
        badGroupCode_ = true;
        return false;
    }
    zeroValueNext_ = code == 0;
    return true;
}

int CTextFile::ReadDxfKeyword() {
    if (ReadToken() < 0) {
        return 'Z';
    }
    return DxfKeyword(TokenView());
}

bool CTextFile::SetTextEncoding(const std::string& iconvName) {
    if (iconvName.empty()) {
        encoding_.clear();
        converter_.reset();
        return true;
    }
    iconv_t descriptor = iconv_open("UTF-16LE", iconvName.c_str());
    if (descriptor == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    encoding_ = iconvName;
    converter_ = std::shared_ptr<void>(descriptor, [](void* d) { iconv_close(d); });
    return true;
}

std::u16string CTextFile::Decode(std::string_view bytes) const {
    if (!converter_) {
        return wedm::AnsiToUtf16(bytes);
    }
    iconv_t descriptor = converter_.get();
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    char16_t output[kTokenBufferSize * 2];
    std::u16string text;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* out = reinterpret_cast<char*>(output);
        std::size_t outLeft = sizeof output;
        const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
        text.append(output, (sizeof output - outLeft) / sizeof(char16_t));
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte the encoding cannot read stands as a question mark.
            text.push_back(u'?');
            ++in;
            --inLeft;
        }
    }
    return text;
}

}  // namespace jq
