#pragma once
// DXF tokens over bytes in memory: the next non-blank line as a token, group codes packed
// from their digits, and the keywords the preview knows. Several readers can work on
// parts of one file at once.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "wedm/dxf_values.h"

namespace pikmor {

using wedm::dxf::PackGroupCode;

class DxfTokens {
  public:
    static constexpr std::size_t kMaxToken = 255;

    explicit DxfTokens(std::string_view bytes) : bytes_(bytes) {}

    // The length of the next token, or -1 at the end. Leading blanks, tabs and line
    // ends are skipped; the line ends at CR or LF; at most 255 characters are kept.
    int ReadToken();
    // The next line that begins with a digit, packed; 0 at the end, and for "0" when
    // `zeroEnds` is set.
    std::int32_t ReadGroupCode(bool zeroEnds);
    // 'A' ENTITIES, 'B' ENDSEC, 'C' ELLIPSE, 'D' POINT, 'E' POLYLINE, 'F' LINE,
    // 'G' LWPOLYLINE, 'H' CIRCLE, 'I' ARC, 'J' SPLINE, 'K' VERTEX, 'Z' at the end, 0 else.
    int ReadDxfKeyword();

    // The value line of a group, the line right after its code: its length (0 for an empty
    // line, an empty value), or -1 at the end. Leading blanks are dropped; kept whole up to
    // wedm::dxf::kLongestValue bytes, counted in CutValues beyond, as the import does.
    int ReadValue();
    std::size_t CutValues() const { return cutValues_; }
    // The next read gives the token just read once more.
    void Unread() { held_ = !token_.empty(); }
    bool Held() const { return held_; }
    // 'A' ... 'K' as ReadDxfKeyword gives them for a token, 0 for anything else.
    static int Keyword(std::string_view token);

    std::string_view Token() const { return token_; }
    std::size_t Position() const { return position_; }

  private:
    // The whole line at the read position, which moves past its line end; false at the end.
    bool TakeLine(std::string_view& line);

    std::string_view bytes_;
    std::size_t position_ = 0;
    std::string_view token_;
    bool held_ = false;
    // The last line ended with CR: an LF right after it belongs to that line end.
    bool afterCr_ = false;
    std::size_t cutValues_ = 0;
};

// Where the entities of the file begin: just after the line of the ENTITIES keyword;
// npos when there is none.
std::size_t FindEntities(std::string_view bytes);

// Cuts bytes[from, bytes.size()) into up to `parts` pieces that each begin with an entity
// (a line "0" followed by an entity's name, not a VERTEX or SEQEND of a polyline going
// on). Returns the starts, the first being `from`.
std::vector<std::size_t> SplitEntities(std::string_view bytes, std::size_t from, unsigned parts);

}  // namespace pikmor
