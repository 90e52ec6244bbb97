#pragma once
// Setup list files: UTF-16LE text behind a two-byte mark, lines ended by CR LF (LF CR too).
// Reading skips the first two bytes whatever they are; writing puts FF FE first.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace harnel {

inline constexpr size_t kMaxListLine = 2047;

class CListFile {
  public:
    // Reads the whole file; false when it cannot be opened.
    bool Open(const std::filesystem::path& path);
    // A list held in memory, under a name for messages.
    void OpenText(std::u16string_view contents, std::u16string name);

    // False when no line is left, or on a line too long to take (see Failed).
    bool ReadLine(std::u16string& line);
    // Back to the first line.
    void Rewind() {
        position_ = 0;
        lineNumber_ = 0;
        error_.clear();
    }
    // A line over 2047 characters stopped the reading; Error names the list and the line.
    bool Failed() const { return !error_.empty(); }
    const std::u16string& Error() const { return error_; }

    // Writes the lines, each followed by CR LF, after the mark FF FE, replacing the file.
    static bool Write(const std::filesystem::path& path, const std::vector<std::u16string>& lines);

  private:
    std::u16string text_;
    std::u16string name_;
    size_t position_ = 0;
    int lineNumber_ = 0;
    std::u16string error_;
};

// Every line of a list file; nothing when it cannot be opened or holds an overlong line
// (error then says why).
bool ReadAllLines(const std::filesystem::path& path, std::vector<std::u16string>& lines,
                  std::u16string& error);

}  // namespace harnel
