/*
 * Exercises the line reader and writer against real files in the test temp folder: bytes are
 * written raw and read back line by line as UTF-16. The expected lines pin line-end removal, the
 * UTF-16 mark, GBK conversion and how long lines are cut into pieces.
 */
#include "JQ/model/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace jq {
namespace {

class TextFileTest : public ::testing::Test {
  protected:
    // The process id and a counter keep names apart across test processes and calls; the
    // destructor removes every file made.
    std::filesystem::path Write(const std::string& bytes) {
        const auto path =
            std::filesystem::path(::testing::TempDir()) /
            ("text_file_" + std::to_string(getpid()) + "_" + std::to_string(counter_++) + ".txt");
        std::ofstream(path, std::ios::binary) << bytes;
        files_.push_back(path);
        return path;
    }
    ~TextFileTest() override {
        for (const auto& path : files_) {
            std::filesystem::remove(path);
        }
    }
    std::vector<std::u16string> Lines(const std::string& bytes) {
        CTextFile file;
        EXPECT_TRUE(file.Open(Write(bytes), CTextFile::modeRead));
        std::vector<std::u16string> lines;
        std::u16string line;
        while (file.ReadString(line)) {
            lines.push_back(line);
        }
        // A read that finds nothing leaves the line empty.
        EXPECT_TRUE(line.empty());
        return lines;
    }

  private:
    int counter_ = 0;
    std::vector<std::filesystem::path> files_;
};

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> expected;
};

TEST_F(TextFileTest, ReadsEveryLineShortOnesToo) {
    // The mark FF FE followed by little-endian UTF-16 switches the reader to UTF-16.
    const std::string utf16 =
        std::string("\xFF\xFE", 2) + wedm::Utf16ToUtf16Le(u"第一行\r\nabc", false);
    const LineCase cases[] = {
        {"ansi with CR LF", "P 1 2\r\nL 3 4\r\n", {u"P 1 2", u"L 3 4"}},
        {"blank line kept", "abc\r\n\r\ndef\r\n", {u"abc", u"", u"def"}},
        {"one letter kept", "abc\nD\ndef", {u"abc", u"D", u"def"}},
        {"last line without end", "abc\r\nlast", {u"abc", u"last"}},
        {"empty file", "", {}},
        {"utf16 after the mark", utf16, {u"第一行", u"abc"}},
        {"gbk text", "\xB5\xDA\xD2\xBB\xD0\xD0\r\n", {u"第一行"}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(Lines(c.bytes), c.expected) << c.name;
    }
}

TEST_F(TextFileTest, LongLinesComeInPiecesAndKeepDoubleByteCharacters) {
    const auto pieces = Lines(std::string(600, 'x') + "\r\n");
    ASSERT_EQ(pieces.size(), 3u);
    // 600 bytes come back as 259 + 259 + 82, with the line end stripped from the last piece.
    EXPECT_EQ(pieces[0].size(), 259u);
    EXPECT_EQ(pieces[1].size(), 259u);
    EXPECT_EQ(pieces[2].size(), 82u);

    // 258 ASCII bytes, then a GBK character whose second byte falls past the cut.
    const auto split = Lines(std::string(258, 'a') + "\xD6\xD0" + "bc\n");
    ASSERT_EQ(split.size(), 2u);
    // The lead byte would have been the 259th of the first piece; it moves to the next piece
    // instead.
    EXPECT_EQ(split[0], std::u16string(258, u'a'));
    EXPECT_EQ(split[1], u"中bc");
}

TEST_F(TextFileTest, WrittenLinesAreAnsiCutAtTheBuffer) {
    const auto path = Write("");
    {
        CTextFile file;
        ASSERT_TRUE(file.Open(path, CTextFile::modeWrite));
        file.WriteString(u"图层 A");
        file.WriteString(std::u16string(300, u'w'));
        // Close reports 1 when the written file is committed.
        EXPECT_EQ(file.Close(), 1);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 300-character line is cut to 259 bytes, and each line ends in CR LF.
    EXPECT_EQ(bytes, "\xCD\xBC\xB2\xE3 A\r\n" + std::string(259, 'w') + "\r\n");
}

TEST_F(TextFileTest, MissingFileIsNotOpened) {
    CTextFile file;
    int error = 0;
    EXPECT_EQ(file.Open("/nonexistent/folder/file.txt", CTextFile::modeRead, &error), 0);
    // Open returns 0 and puts a non-zero system error in the out parameter.
    EXPECT_NE(error, 0);
}

}  // namespace
}  // namespace jq
