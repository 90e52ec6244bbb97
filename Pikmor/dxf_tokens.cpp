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

struct KeywordText {
    const char* text;
    int code;
};

constexpr KeywordText kKeywords[] = {
    {"ENTITIES", 'A'}, {"ENDSEC", 'B'}, {"ELLIPSE", 'C'},    {"POINT", 'D'},
    {"POLYLINE", 'E'}, {"LINE", 'F'},   {"LWPOLYLINE", 'G'}, {"CIRCLE", 'H'},
    {"ARC", 'I'},      {"SPLINE", 'J'}, {"VERTEX", 'K'},
};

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

DxfTokens::CodeLine DxfTokens::ReadCode(std::int32_t& code) {
    held_ = false;
    afterCr_ = false;
    while (position_ < bytes_.size() && IsBlank(bytes_[position_])) {
        ++position_;
    }
    std::string_view line;
    if (!TakeLine(line)) {
        token_ = {};
        return CodeLine::kEnd;
    }
    token_ = line;
    return wedm::dxf::ParseGroupCode(line, code) ? CodeLine::kCode : CodeLine::kNoCode;
}

int DxfTokens::ReadValue() {
    if (held_) {
        held_ = false;
        return static_cast<int>(token_.size());
    }
    // CR LF is one line end, and so is the CR CR LF of a file whose line ends were converted
    // twice; CRs that no LF follows end empty lines of their own, as the import reads them.
    if (afterCr_) {
        afterCr_ = false;
        std::size_t at = position_;
        while (at < bytes_.size() && bytes_[at] == '\r') {
            ++at;
        }
        if (at < bytes_.size() && bytes_[at] == '\n') {
            position_ = at + 1;
        } else if (at > position_) {
            // An empty line ended by the CR at position_.
            ++position_;
            lastUnended_ = false;
            afterCr_ = true;
            token_ = bytes_.substr(position_, 0);
            return 0;
        }
    }
    while (position_ < bytes_.size() && (bytes_[position_] == ' ' || bytes_[position_] == '\t')) {
        ++position_;
    }
    std::string_view line;
    if (!TakeLine(line)) {
        token_ = {};
        return -1;
    }
    token_ = line.size() > wedm::dxf::kLongestValue ? line.substr(0, 0) : line;
    return static_cast<int>(token_.size());
}

int DxfTokens::Keyword(std::string_view token) {
    for (const KeywordText& keyword : kKeywords) {
        if (EqualNoCase(token, keyword.text)) {
            return keyword.code;
        }
    }
    return 0;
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
        if (sectionNext && code == 2 && DxfTokens::Keyword(value) == 'A') {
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
