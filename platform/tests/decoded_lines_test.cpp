#include "platform/decoded_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"
#include "wedm/code_elements.h"

namespace wedm {
namespace {

namespace fs = std::filesystem;

// The whole text split as a reader of the whole decoded code text splits it.
std::vector<std::u16string> WholeLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    while (!text.empty())
        lines.emplace_back(code3b::NextCodeLine(text));
    return lines;
}

// Lines of every ending, with text of two-byte characters, long enough for several pieces; the
// filler moves the line ends across the pieces' borders.
// The bytes written to the file, and its lines as DecodedLines gives them; none when the file
// cannot be read.
std::vector<std::u16string> LinesRead(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    FileBytes file;
    std::vector<std::u16string> read;
    EXPECT_EQ(file.Read(path), FileBytes::Result::kRead);
    DecodedLines lines(file);
    std::u16string_view line;
    while (lines.Next(line))
        read.emplace_back(line);
    return read;
}

std::u16string Text(std::size_t filler) {
    const std::u16string_view ends[] = {u"\r\n", u"\n", u"\r", u"\n\r", u"\r\n\r\n"};
    std::u16string text(filler, u'x');
    for (std::size_t i = 0; text.size() < DecodedLines::kPieceBytes + 4096; ++i) {
        text += i % 7 == 0 ? u"N    1: D      ////本条暂停" : u"N    2: B  1000 B 0 B  1000 GX L1";
        text += ends[i % std::size(ends)];
    }
    return text + u"DD // 全部程序结束";
}

// A file read a piece at a time gives the lines of its whole text, in every encoding, wherever
// its line ends fall against the pieces' borders.
TEST(DecodedLinesTest, GiveTheLinesOfTheWholeText) {
    test::TempFolder folder(true);
    const fs::path path = folder.path / "lines.3b";
    const struct {
        const char* name;
        std::string (*bytes)(const std::u16string&);
    } encodings[] = {
        {"ansi", [](const std::u16string& text) { return Utf16ToAnsi(text); }},
        {"utf-8", [](const std::u16string& text) { return "\xEF\xBB\xBF" + Utf16ToUtf8(text); }},
        {"utf-16", [](const std::u16string& text) { return Utf16ToUtf16Le(text, true); }},
    };
    for (const auto& encoding : encodings) {
        for (std::size_t filler = 0; filler < 12; ++filler) {
            SCOPED_TRACE(std::string(encoding.name) + " " + std::to_string(filler));
            const std::string bytes = encoding.bytes(Text(filler));
            EXPECT_EQ(LinesRead(path, bytes), WholeLines(DecodeText(bytes)));
        }
    }
}

// In UTF-16 a line end is the unit LF, not any unit whose low byte is LF: 上 (U+4E0A) is 0A 4E.
// A line of them across the first piece's border is one line, not split there.
TEST(DecodedLinesTest, AUtf16CharacterWhoseLowByteIsALineEndDoesNotEndTheLine) {
    test::TempFolder folder(true);
    const fs::path path = folder.path / "lines.3b";
    const std::u16string record = u"B  1000 B 0 B  1000 GX L1\r\n";
    std::u16string text;
    while ((text.size() + 16) * 2 < DecodedLines::kPieceBytes)
        text += record;
    const std::u16string note = u"; 上料" + std::u16string(64, u'上');
    text += note + u"\r\n" + record;
    const std::string bytes = Utf16ToUtf16Le(text, true);
    const std::vector<std::u16string> read = LinesRead(path, bytes);
    EXPECT_EQ(read, WholeLines(DecodeText(bytes)));
    ASSERT_GE(read.size(), 2u);
    EXPECT_EQ(read[read.size() - 2], note);
}

}  // namespace
}  // namespace wedm
