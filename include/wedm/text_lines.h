#pragma once
// The lines of a text file's bytes, one splitting for every reader of text drawings: UTF-16
// (little-endian) after the mark FF FE, else bytes of the ANSI code page. A line ends at CR or
// LF, so CR LF, LF CR and a lone CR all end one; the empty lines between are passed over. The
// caller decodes a line (wedm::DecodeTextLine: the ANSI code page is the platform's).

#include <cstddef>
#include <string_view>

namespace wedm {

class TextLines {
  public:
    explicit TextLines(std::string_view bytes)
        : bytes_(bytes),
          utf16_(bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE'),
          position_(utf16_ ? 2 : 0) {}

    bool IsUtf16() const { return utf16_; }

    // The bytes of the next line that is not empty, without its line end; false at the end.
    // In UTF-16 a byte left alone at the end of the file is no character.
    bool Next(std::string_view& line) {
        const std::size_t unit = utf16_ ? 2 : 1;
        while (position_ + unit <= bytes_.size() && IsBreak(position_)) {
            position_ += unit;
        }
        const std::size_t start = position_;
        while (position_ + unit <= bytes_.size() && !IsBreak(position_)) {
            position_ += unit;
        }
        if (position_ == start) {
            position_ = bytes_.size();
            return false;
        }
        line = bytes_.substr(start, position_ - start);
        return true;
    }

  private:
    bool IsBreak(std::size_t at) const {
        const char c = bytes_[at];
        return (c == '\r' || c == '\n') && (!utf16_ || bytes_[at + 1] == '\0');
    }

    std::string_view bytes_;
    bool utf16_;
    std::size_t position_;
};

}  // namespace wedm
