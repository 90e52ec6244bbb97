/*
 * Reads a setup list line by line from UTF-16 text held in memory, and writes one back. Open loads
 * the file and hands the text to OpenText. ReadLine then advances a position and a line count
 * until the text ends or a line passes the limit. An overlong line leaves an error, and that error
 * stops every later read until Rewind or OpenText.
 */
#include "Harnel/list_file.h"

#include "Harnel/texts.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace harnel {

bool CListFile::Open(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = wedm::FileReader::ReadWholeFile(path);
    if (!bytes)
        return false;
    // The first two bytes are dropped unread. A file shorter than two bytes opens as empty and
    // still returns true.
    const std::string_view body =
        bytes->size() >= 2 ? std::string_view(*bytes).substr(2) : std::string_view();
    OpenText(wedm::Utf16LeToUtf16(body), path.filename().u16string());
    return true;
}

void CListFile::OpenText(std::u16string_view contents, std::u16string name) {
    text_ = contents;
    name_ = std::move(name);
    position_ = 0;
    lineNumber_ = 0;
    error_.clear();
}

bool CListFile::ReadLine(std::u16string& line) {
    line.clear();
    if (Failed() || position_ >= text_.size())
        return false;
    ++lineNumber_;
    size_t end = position_;
    while (end < text_.size() && text_[end] != u'\r' && text_[end] != u'\n')
        ++end;
    // Length counts UTF-16 units, so 2047 is taken and 2048 fails with the list's name and line
    // number.
    if (end - position_ > kMaxListLine) {
        error_ = Format(kListLineTooLong, name_, lineNumber_);
        return false;
    }
    line = text_.substr(position_, end - position_);
    position_ = end;
    if (position_ < text_.size()) {
        const char16_t first = text_[position_++];
        // CR LF and LF CR each end one line. "\r\r" ends two lines, so an empty line lies between
        // them.
        const char16_t second = first == u'\r' ? u'\n' : u'\r';
        if (position_ < text_.size() && text_[position_] == second)
            ++position_;
    }
    return true;
}

bool CListFile::Write(const std::filesystem::path& path, const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines) {
        text += line;
        text += u"\r\n";
    }
    const std::string bytes = wedm::Utf16ToUtf16Le(text, true);
    wedm::SafeFileWriter writer;
    return writer.Open(path) && writer.Write(bytes.data(), bytes.size()) && writer.Commit();
}

bool ReadAllLines(const std::filesystem::path& path, std::vector<std::u16string>& lines,
                  std::u16string& error) {
    lines.clear();
    CListFile file;
    if (!file.Open(path))
        return false;
    std::u16string line;
    // After an overlong line, lines keeps the lines read before it and false is returned. When
    // Open fails, error is left as it was.
    while (file.ReadLine(line))
        lines.push_back(line);
    error = file.Error();
    return !file.Failed();
}

}  // namespace harnel
