// Line reading of the preview's text readers.

#include "Pikmor/text_file.h"

#include <algorithm>

#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace pikmor {

bool CTextFile::Open(const std::u16string& path) {
    auto bytes = wedm::FileReader::ReadWholeFile(wedm::Utf16ToUtf8(path));
    if (!bytes) {
        return false;
    }
    bytes_ = std::move(*bytes);
    utf16_ = bytes_.size() >= 2 && static_cast<unsigned char>(bytes_[0]) == 0xFF &&
             static_cast<unsigned char>(bytes_[1]) == 0xFE;
    position_ = utf16_ ? 2 : 0;
    return true;
}

int CTextFile::ReadLine() {
    line_.clear();
    const std::size_t unit = utf16_ ? 2 : 1;
    auto at = [&](std::size_t i) -> char16_t {
        if (utf16_) {
            return static_cast<char16_t>(static_cast<unsigned char>(bytes_[i]) |
                                         static_cast<unsigned char>(bytes_[i + 1]) << 8);
        }
        return static_cast<unsigned char>(bytes_[i]);
    };
    auto isBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    while (position_ + unit <= bytes_.size() && isBreak(at(position_))) {
        position_ += unit;
    }
    const std::size_t start = position_;
    while (position_ + unit <= bytes_.size() && !isBreak(at(position_))) {
        position_ += unit;
    }
    if (position_ == start) {
        position_ = bytes_.size();
        return -1;
    }
    const std::size_t units = std::min((position_ - start) / unit, kMaxLineChars);
    if (utf16_) {
        line_ = wedm::Utf16LeToUtf16(std::string_view(bytes_).substr(start, units * 2));
    } else {
        line_ = wedm::AnsiToUtf16(std::string_view(bytes_).substr(start, units));
    }
    return static_cast<int>(line_.size());
}

int CTextFile::ReadString(std::u16string& line) {
    if (ReadLine() < 0) {
        line.clear();
        return 0;
    }
    line = line_;
    return 1;
}

}  // namespace pikmor
