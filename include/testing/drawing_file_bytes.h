#pragma once
// Little-endian bytes of a native drawing file for tests and fuzzing seeds: tags, numbers,
// texts, and sections whose end offsets are written once they close.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace wedm::testing {

class DrawingFileBytes {
  public:
    // Texts in the ANSI code page are written by `ansi`; without it only ASCII is written right.
    using AnsiEncoder = std::string (*)(std::u16string_view text);
    explicit DrawingFileBytes(AnsiEncoder ansi = nullptr) : ansi_(ansi) {}

    DrawingFileBytes& Raw(const std::string& bytes) {
        bytes_ += bytes;
        return *this;
    }
    DrawingFileBytes& Tag(const std::string& tag) { return Raw(tag + std::string(1, '\0')); }
    DrawingFileBytes& I32(std::int32_t value) { return Put(&value, 4); }
    DrawingFileBytes& F64(double value) { return Put(&value, 8); }
    // A text with its end: UTF-16LE and two NULs, or ANSI and one.
    DrawingFileBytes& Text(std::u16string_view text, bool utf16) {
        std::string bytes;
        for (const char16_t c : text) {
            if (utf16) {
                bytes += static_cast<char>(c & 0xFF);
                bytes += static_cast<char>(c >> 8);
            } else if (ansi_ == nullptr) {
                bytes += static_cast<char>(c);
            }
        }
        if (!utf16 && ansi_ != nullptr) {
            bytes = ansi_(text);
        }
        return Raw(bytes + std::string(utf16 ? 2 : 1, '\0'));
    }
    // Opens a section: a placeholder for its end offset.
    DrawingFileBytes& Open() {
        open_.push_back(bytes_.size());
        return I32(0);
    }
    DrawingFileBytes& Close() {
        const auto end = static_cast<std::uint32_t>(bytes_.size());
        std::memcpy(&bytes_[open_.back()], &end, 4);
        open_.pop_back();
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }
    // The bytes without their last `drop`, as a file cut short holds them.
    std::string Cut(std::size_t drop) const { return bytes_.substr(0, bytes_.size() - drop); }

  private:
    DrawingFileBytes& Put(const void* data, std::size_t size) {
        bytes_.append(static_cast<const char*>(data), size);
        return *this;
    }
    AnsiEncoder ansi_;
    std::string bytes_;
    std::vector<std::size_t> open_;
};

}  // namespace wedm::testing
