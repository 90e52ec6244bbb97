// DXF tokens in memory.

#include "Pikmor/dxf_tokens.h"
#include "wedm/ascii_case.h"
#include "wedm/line_end.h"

#include <algorithm>

namespace pikmor {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

using wedm::EqualNoCase;

// The line starting at `at` without its blanks at either end, and where the next begins.
std::string_view TrimmedLine(std::string_view bytes, std::size_t at, std::size_t& next) {
    std::size_t end = at;
    while (end < bytes.size() && !IsLineEnd(bytes[end])) {
        ++end;
    }
    next = end;
    while (next < bytes.size() && IsLineEnd(bytes[next])) {
        ++next;
    }
    std::size_t first = at;
    while (first < end && IsBlank(bytes[first])) {
        ++first;
    }
    while (end > first && IsBlank(bytes[end - 1])) {
        --end;
    }
    return bytes.substr(first, end - first);
}

bool StartsAnEntity(std::string_view name) {
    if (name.empty() || EqualNoCase(name, "VERTEX") || EqualNoCase(name, "SEQEND")) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    });
}

}  // namespace

bool DxfTokens::TakeLine(std::string_view& line) {
    if (position_ >= bytes_.size()) {
        return false;
    }
    const char* start = bytes_.data() + position_;
    const char* end = start + (bytes_.size() - position_);
    const char* stop = wedm::FindLineEndOrNul(start, end);
    // A NUL byte marks the file as not text; the line still runs to its end.
    while (stop < end && *stop == '\0') {
        sawNul_ = true;
        stop = wedm::FindLineEndOrNul(stop + 1, end);
    }
    const std::size_t length = static_cast<std::size_t>(stop - start);
    afterCr_ = stop < end && *stop == '\r';
    lastUnended_ = stop == end;
    position_ += length + (stop < end ? 1 : 0);
    line = std::string_view(start, length);
    return true;
}

namespace {

unsigned DigitValue(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

// A code line at `p` written in three columns, its digits to the right ("  0", " 10", "100"),
// and its line end, as most writers write them; read without a branch on its width. The
// code, its first digit in `first`; -1 for any other line.
std::int32_t ColumnCodeLine(const char* p, const char* end, const char*& first) {
    if (end - p < 4 || !IsLineEnd(p[3])) {
        return -1;
    }
    const unsigned v0 = DigitValue(p[0]);
    const unsigned v1 = DigitValue(p[1]);
    const unsigned v2 = DigitValue(p[2]);
    const bool d0 = v0 <= 9;
    const bool d1 = v1 <= 9;
    const bool blank0 = p[0] == ' ';
    const bool blank1 = p[1] == ' ';
    if (!(v2 <= 9 && (d1 || blank1) && (d0 || blank0) && !(d0 && blank1))) {
        return -1;
    }
    first = p + (d0 ? 0 : d1 ? 1 : 2);
    return static_cast<std::int32_t>((d0 ? v0 * 100 : 0) + (d1 ? v1 * 10 : 0) + v2);
}

// A code line of one to three digits at `p` and its line end, as writers mostly write them:
// its length, the code in `code`; 0 for any other line.
std::size_t PlainCodeLine(const char* p, const char* end, std::int32_t& code) {
    if (end - p < 4) {
        return 0;
    }
    const unsigned d0 = DigitValue(p[0]);
    const unsigned d1 = DigitValue(p[1]);
    if (d0 > 9) {
        return 0;
    }
    if (d1 > 9) {
        code = static_cast<std::int32_t>(d0);
        return IsLineEnd(p[1]) ? 1 : 0;
    }
    const unsigned d2 = DigitValue(p[2]);
    if (d2 > 9) {
        code = static_cast<std::int32_t>(d0 * 10 + d1);
        return IsLineEnd(p[2]) ? 2 : 0;
    }
    code = static_cast<std::int32_t>(d0 * 100 + d1 * 10 + d2);
    return IsLineEnd(p[3]) ? 3 : 0;
}

}  // namespace

DxfTokens::CodeLine DxfTokens::ReadCode(std::int32_t& code) {
    held_ = false;
    plainNumber_ = false;
    const char* p = bytes_.data() + position_;
    const char* const end = bytes_.data() + bytes_.size();
    // The text is read straight through: what comes a few lines on is fetched early.
    __builtin_prefetch(p + std::min<std::ptrdiff_t>(1024, end - p));
    // The LF of the CR LF that ended the value, then the code in its columns.
    const char* const start = p + (p < end && *p == '\n' ? 1 : 0);
    const char* first = nullptr;
    if (const std::int32_t columns = ColumnCodeLine(start, end, first); columns >= 0) {
        code = columns;
        SetToken(first, static_cast<std::size_t>(start + 3 - first));
        afterCr_ = start[3] == '\r';
        lastUnended_ = false;
        position_ = static_cast<std::size_t>(start + 4 - bytes_.data());
        return CodeLine::kCode;
    }
    while (p < end && IsBlank(*p)) {
        ++p;
    }
    position_ = static_cast<std::size_t>(p - bytes_.data());
    if (const std::size_t length = PlainCodeLine(p, end, code); length > 0) {
        SetToken(p, length);
        afterCr_ = p[length] == '\r';
        lastUnended_ = false;
        position_ += length + 1;
        return CodeLine::kCode;
    }
    afterCr_ = false;
    std::string_view line;
    if (!TakeLine(line)) {
        SetToken(nullptr, 0);
        return CodeLine::kEnd;
    }
    SetToken(line.data(), line.size());
    return wedm::dxf::ParseGroupCode(line, code) ? CodeLine::kCode : CodeLine::kNoCode;
}

int DxfTokens::ReadValue() {
    if (held_) {
        held_ = false;
        return static_cast<int>(tokenSize_);
    }
    const char* const begin = bytes_.data();
    const char* const end = begin + bytes_.size();
    const char* p = begin + position_;
    // CR LF is one line end, and so is the CR CR LF of a file whose line ends were converted
    // twice; CRs that no LF follows end empty lines of their own, as the import reads them.
    if (afterCr_) {
        afterCr_ = false;
        const char* at = p;
        while (at < end && *at == '\r') {
            ++at;
        }
        if (at < end && *at == '\n') {
            p = at + 1;
        } else if (at > p) {
            // An empty line ended by the CR at p.
            position_ = static_cast<std::size_t>(p - begin) + 1;
            lastUnended_ = false;
            afterCr_ = true;
            plainNumber_ = false;
            SetToken(begin + position_, 0);
            return 0;
        }
    }
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    position_ = static_cast<std::size_t>(p - begin);
    // Most values are plain decimals up to their line end: read as the number at once.
    const char* const numberEnd = wedm::dxf::ReadPlainDecimal(p, end, number_);
    plainNumber_ = numberEnd != nullptr && numberEnd < end && IsLineEnd(*numberEnd);
    if (plainNumber_) {
        afterCr_ = *numberEnd == '\r';
        lastUnended_ = false;
        position_ = static_cast<std::size_t>(numberEnd - begin) + 1;
        SetToken(p, static_cast<std::size_t>(numberEnd - p));
        return static_cast<int>(tokenSize_);
    }
    // Else mostly the line ends soon after, without a NUL byte: taken where it lies.
    const char* const stop = wedm::FindLineEndOrNul(p, end);
    if (stop < end && *stop != '\0') {
        const std::size_t length = static_cast<std::size_t>(stop - p);
        afterCr_ = *stop == '\r';
        lastUnended_ = false;
        position_ = static_cast<std::size_t>(stop - begin) + 1;
        SetToken(p, length > wedm::dxf::kLongestValue ? 0 : length);
        return static_cast<int>(tokenSize_);
    }
    std::string_view line;
    if (!TakeLine(line)) {
        SetToken(nullptr, 0);
        return -1;
    }
    SetToken(line.data(), line.size() > wedm::dxf::kLongestValue ? 0 : line.size());
    return static_cast<int>(tokenSize_);
}

std::size_t FindEntities(std::string_view bytes, bool& readable) {
    DxfTokens tokens(bytes);
    readable = true;
    // The group 0 SECTION just read: its section's name comes next.
    bool sectionNext = false;
    for (;;) {
        std::int32_t code = 0;
        const DxfTokens::CodeLine line = tokens.ReadCode(code);
        if (line != DxfTokens::CodeLine::kCode) {
            readable = line == DxfTokens::CodeLine::kEnd;
            return std::string_view::npos;
        }
        if (tokens.ReadValue() < 0) {
            return std::string_view::npos;
        }
        if (tokens.SawNul()) {
            readable = false;
            return std::string_view::npos;
        }
        if (code == wedm::dxf::kCommentCode) {
            continue;
        }
        const std::string_view value = wedm::dxf::NameOf(tokens.Token());
        if (sectionNext && code == 2 && EqualNoCase(value, "ENTITIES")) {
            return tokens.Position();
        }
        if (code == 0 && EqualNoCase(value, "EOF")) {
            return std::string_view::npos;
        }
        sectionNext = code == 0 && EqualNoCase(value, "SECTION");
    }
}

std::vector<std::size_t> SplitEntities(std::string_view bytes, std::size_t from, unsigned parts) {
    std::vector<std::size_t> starts{from};
    const std::size_t size = bytes.size();
    for (unsigned k = 1; k < parts; ++k) {
        std::size_t at = from + (size - from) / parts * k;
        if (at <= starts.back()) {
            continue;
        }
        // From the next line start on, the first "0" line followed by an entity name.
        while (at < size && !IsLineEnd(bytes[at - 1])) {
            ++at;
        }
        std::size_t found = std::string_view::npos;
        for (std::size_t line = at; line < size && found == std::string_view::npos;) {
            std::size_t next = 0;
            const std::string_view text = TrimmedLine(bytes, line, next);
            if (text == "0") {
                std::size_t after = 0;
                if (StartsAnEntity(TrimmedLine(bytes, next, after))) {
                    found = line;
                }
            }
            line = next;
        }
        if (found == std::string_view::npos) {
            break;
        }
        if (found > starts.back()) {
            starts.push_back(found);
        }
    }
    return starts;
}

}  // namespace pikmor
