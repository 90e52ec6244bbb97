#include "platform/decoded_lines.h"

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
    const std::size_t end = text_.find_first_of(u"\r\n");
    line = text_.substr(0, end);
    std::size_t next = end == std::u16string_view::npos ? text_.size() : end + 1;
    if (end != std::u16string_view::npos && text_[end] == u'\r' && next < text_.size() &&
        text_[next] == u'\n')
        ++next;
    text_.remove_prefix(next);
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
    // Read in units of the encoding: a UTF-16 line end is CR or LF and a zero byte.
    const std::size_t unit = encoding_ == TextEncoding::kUtf16 ? 2 : 1;
    const std::size_t units = rest_.size() / unit;
    const auto unitAt = [&](std::size_t k) {
        return unit == 1 || rest_[k * unit + 1] == '\0' ? rest_[k * unit] : '\x01';
    };
    const auto isBreak = [&](std::size_t k) {
        const char c = unitAt(k);
        return c == '\r' || c == '\n';
    };
    // After a line end at or past the piece's bytes; CR LF stays whole.
    for (std::size_t k = kPieceBytes / unit; k < units; ++k) {
        if (isBreak(k)) {
            const bool pair = unitAt(k) == '\r' && k + 1 < units && unitAt(k + 1) == '\n';
            return (k + (pair ? 2 : 1)) * unit;
        }
    }
    return rest_.size();
}

}  // namespace wedm
