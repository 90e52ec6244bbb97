// Cutting DXF entities into pieces.

#include "Pikmor/dxf_pieces.h"

#include <algorithm>
#include <cstdint>

#include "wedm/ascii_case.h"
#include "wedm/dxf_tokens.h"

namespace pikmor {

namespace {

// Lines, their blanks and their codes as the one tokenizer reads them.
using wedm::EqualNoCase;
using wedm::dxf::tokens::IsBlank;
using wedm::dxf::tokens::IsLineEnd;

bool IsZeroCode(std::string_view line) {
    std::int32_t code = -1;
    return wedm::dxf::ParseGroupCode(line, code) && code == 0;
}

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
            if (IsZeroCode(text)) {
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
