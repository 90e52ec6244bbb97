#include "platform/decoded_lines.h"

#include "wedm/code_elements.h"

namespace wedm {

DecodedLines::DecodedLines(FileBytes& bytes) : bytes_(bytes), rest_(bytes.View()) {
    std::size_t mark = 0;
    encoding_ = TextFileEncoding(rest_, mark);
    rest_.remove_prefix(mark);
}

bool DecodedLines::Next(std::u16string_view& line) {
    while (text_.empty()) {
        if (!NextPiece())
            return false;
    }
    line = code3b::NextCodeLine(text_);
    return true;
}

bool DecodedLines::NextPiece() {
    if (rest_.empty())
        return false;
    if (decodedPieceFault)
        decodedPieceFault();
    const std::size_t end = PieceEnd();
    DecodeTextInto(rest_.substr(0, end), encoding_, piece_);
    rest_.remove_prefix(end);
    bytes_.Release(rest_.data());
    text_ = piece_;
    return true;
}

std::size_t DecodedLines::PieceEnd() const {
    // Read in units of the encoding: a UTF-16 line end is LF and a zero byte.
    const std::size_t unit = encoding_ == TextEncoding::kUtf16 ? 2 : 1;
    const std::size_t units = rest_.size() / unit;
    const auto unitAt = [&](std::size_t k) {
        return unit == 1 || rest_[k * unit + 1] == '\0' ? rest_[k * unit] : '\x01';
    };
    // After a line end at or past the piece's bytes.
    for (std::size_t k = kPieceBytes / unit; k < units; ++k) {
        if (unitAt(k) == '\n')
            return (k + 1) * unit;
    }
    return rest_.size();
}

}  // namespace wedm
