#pragma once
// DXF groups over bytes in memory: a code line, read as the integer it spells, and the value
// line right after it; where the ENTITIES section begins.
// Several readers can work on parts of one file at once.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "wedm/dxf_values.h"

namespace pikmor {

class DxfTokens {
  public:
    explicit DxfTokens(std::string_view bytes) : bytes_(bytes) {}

    enum class CodeLine {
        kCode,    // a group code
        kEnd,     // the end of the bytes
        kNoCode,  // a line that is no integer: codes and values can no longer be told apart
    };
    // The next group code line, empty lines and leading blanks before it skipped.
    CodeLine ReadCode(std::int32_t& code);

    // The value line of a group, the line right after its code: its length (0 for an empty
    // line, an empty value), or -1 at the end. Leading blanks are dropped. A value longer than
    // wedm::dxf::kLongestValue bytes is read as an empty one, as the import takes it: no number
    // and no name.
    int ReadValue();
    // The value just read as the number it is, as wedm::dxf::ParseReal reads it; false for a
    // value that is none. A plain decimal was read as the line was.
    bool Real(double& out) const {
        if (plainNumber_) {
            out = number_;
            return true;
        }
        return wedm::dxf::ParseReal(Token(), out);
    }
    // The next ReadValue gives the value just read once more.
    void Unread() { held_ = true; }
    bool Held() const { return held_; }

    std::string_view Token() const { return {tokenData_, tokenSize_}; }
    std::size_t Position() const { return position_; }
    // The last line read ended with the bytes, without its line end.
    bool LastLineUnended() const { return lastUnended_; }
    // A line read held a NUL byte: the file is no text.
    bool SawNul() const { return sawNul_; }

  private:
    // The whole line at the read position, which moves past its line end; false at the end.
    bool TakeLine(std::string_view& line);

    std::string_view bytes_;
    std::size_t position_ = 0;
    // The token read last, kept as its parts: a line read is stored as them, never as one.
    const char* tokenData_ = nullptr;
    std::size_t tokenSize_ = 0;
    // The token is a plain decimal, of this value.
    bool plainNumber_ = false;
    double number_ = 0.0;
    void SetToken(const char* data, std::size_t size) {
        tokenData_ = data;
        tokenSize_ = size;
    }
    bool held_ = false;
    // The last line ended with CR: an LF right after it belongs to that line end.
    bool afterCr_ = false;
    bool lastUnended_ = false;
    bool sawNul_ = false;
};

// Where the entities of the file begin: just after the value ENTITIES of the group 2 that
// follows a group 0 SECTION, comments aside; npos when the file has no such section before its
// group 0 EOF.
// `readable` is false when a code line before it is no integer or a line holds a NUL byte.
std::size_t FindEntities(std::string_view bytes, bool& readable);

// Cuts bytes[from, bytes.size()) into up to `parts` pieces that each begin with an entity
// (a line "0" followed by an entity's name, not a VERTEX or SEQEND of a polyline going
// on). Returns the starts, the first being `from`.
std::vector<std::size_t> SplitEntities(std::string_view bytes, std::size_t from, unsigned parts);

}  // namespace pikmor
