#include "JQ/model/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace jq {
namespace {

class TextFileTest : public ::testing::Test {
  protected:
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
    std::vector<std::u16string> Lines(const std::string& bytes, ShortLine rule) {
        CTextFile file;
        EXPECT_TRUE(file.Open(Write(bytes), CTextFile::modeRead));
        std::vector<std::u16string> lines;
        std::u16string line;
        while (file.ReadString(line, rule)) {
            lines.push_back(line);
        }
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
    ShortLine rule;
    std::vector<std::u16string> expected;
};

TEST_F(TextFileTest, ReadsLinesByTheShortLineRuleOfTheCaller) {
    const std::string utf16 =
        std::string("\xFF\xFE", 2) + wedm::Utf16ToUtf16Le(u"第一行\r\nabc", false);
    const LineCase cases[] = {
        {"ansi with CR LF", "P 1 2\r\nL 3 4\r\n", ShortLine::kEndsFile, {u"P 1 2", u"L 3 4"}},
        {"blank line ends", "abc\r\n\r\ndef\r\n", ShortLine::kEndsFile, {u"abc"}},
        {"one letter ends", "abc\nD\ndef\n", ShortLine::kEndsFile, {u"abc"}},
        {"blank kept", "abc\r\n\r\ndef\r\n", ShortLine::kDelivered, {u"abc", u"", u"def"}},
        {"one letter kept", "abc\nD\ndef", ShortLine::kDelivered, {u"abc", u"D", u"def"}},
        {"last line without end", "abc\r\nlast", ShortLine::kEndsFile, {u"abc", u"last"}},
        {"empty file", "", ShortLine::kDelivered, {}},
        {"utf16 after the mark", utf16, ShortLine::kEndsFile, {u"第一行", u"abc"}},
        {"gbk text", "\xB5\xDA\xD2\xBB\xD0\xD0\r\n", ShortLine::kEndsFile, {u"第一行"}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(Lines(c.bytes, c.rule), c.expected) << c.name;
    }
}

TEST_F(TextFileTest, LongLinesComeInPiecesAndKeepDoubleByteCharacters) {
    const auto pieces = Lines(std::string(600, 'x') + "\r\n", ShortLine::kEndsFile);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 259u);
    EXPECT_EQ(pieces[1].size(), 259u);
    EXPECT_EQ(pieces[2].size(), 82u);

    // 258 ASCII bytes, then a GBK character whose second byte falls past the cut.
    const auto split = Lines(std::string(258, 'a') + "\xD6\xD0" + "bc\n", ShortLine::kEndsFile);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0], std::u16string(258, u'a'));
    EXPECT_EQ(split[1], u"中bc");
}

TEST_F(TextFileTest, GroupCodesArePackedFromTheirCharacters) {
    struct Case {
        std::string text;
        int zeroIsZero;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"  10\n", 1, 0x3130},
        {"10\n", 1, 0x3130},
        {"10 \n", 1, 0x313020},
        {"8\n", 1, 0x38},
        {"100\n", 1, 0x313030},
        {"1000\n", 1, 0},
        {"-1\n20\n", 1, 0x3230},
        {"TEXT\n40\n", 1, 0x3430},
        {"0\n", 1, 0},
        {"0\n", 0, 0x30},
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        CTextFile file;
        ASSERT_TRUE(file.Open(Write(c.text), CTextFile::modeRead));
        EXPECT_EQ(file.ReadGroupCode(c.zeroIsZero), c.expected) << c.text;
    }
    EXPECT_EQ(PackGroupCode("210"), 0x323130);
}

TEST_F(TextFileTest, KeywordsCompareWithoutCaseAndWholeTokens) {
    CTextFile file;
    ASSERT_TRUE(file.Open(Write("line\r\n  Line\nLINE\nLINE \nLWPOLYLINE\nentities\nVERTEX\n"
                                "ENDSEC\nSPLINE\nother\n" +
                                std::string(300, 'y') + "\nARC"),
                          CTextFile::modeRead));
    const int expected[] = {'F', 'F', 'F', 0, 'G', 'A', 'K', 'B', 'J', 0, 0, 'I', 'Z', 'Z'};
    for (int code : expected) {
        EXPECT_EQ(file.ReadDxfKeyword(), code);
    }
}

TEST_F(TextFileTest, TokensStopAt255BytesAndTheFileEnd) {
    CTextFile file;
    ASSERT_TRUE(file.Open(Write(std::string(300, 'z') + "\r\n\t tail"), CTextFile::modeRead));
    EXPECT_EQ(file.ReadToken(), 255);
    EXPECT_EQ(file.TokenView(), std::string(255, 'z'));
    EXPECT_EQ(file.ReadToken(), 4);
    EXPECT_EQ(file.TokenView(), "tail");
    EXPECT_EQ(file.ReadToken(), -1);
}

// Tokens read in place and tokens gathered across buffer refills agree with a
// plain reading of the rule: blanks skipped, the rest of the line, 255 bytes kept.
TEST_F(TextFileTest, TokensAcrossBufferRefillsMatchTheRule) {
    std::mt19937 random(7);
    std::string bytes;
    const char* ends[] = {"\r\n", "\n", "\r", "\n\r"};
    while (bytes.size() < 300 * 1024) {
        bytes += std::string(random() % 3, random() % 2 ? ' ' : '\t');
        const std::size_t length = random() % 7 == 0 ? 200 + random() % 200 : 1 + random() % 20;
        for (std::size_t i = 0; i < length; ++i) {
            bytes += static_cast<char>('!' + random() % 90);
        }
        bytes += ends[random() % 4];
    }
    std::vector<std::string> expected;
    for (std::size_t at = 0;;) {
        at = bytes.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos) {
            break;
        }
        const std::size_t stop = std::min(bytes.find_first_of("\r\n", at), bytes.size());
        expected.push_back(bytes.substr(at, std::min<std::size_t>(stop - at, 255)));
        at = stop + 1;
    }
    CTextFile file;
    ASSERT_TRUE(file.Open(Write(bytes), CTextFile::modeRead));
    for (const std::string& token : expected) {
        ASSERT_EQ(file.ReadToken(), static_cast<int>(token.size()));
        ASSERT_EQ(file.TokenView(), token);
    }
    EXPECT_EQ(file.ReadToken(), -1);
    EXPECT_FALSE(file.SawNulByte());
}

// A value is the line right after its group code, whatever it holds: an empty line is an
// empty value, leading blanks are dropped, a long value is kept whole up to the longest kept
// and is no value to read beyond it, and a CR LF line end split by a buffer refill is still
// one line end.
TEST_F(TextFileTest, ValuesAreTheLineAfterTheirCodeKeptWhole) {
    const std::string padded = std::string(300, '0') + "7";
    const std::string overlong(wedm::dxf::kLongestValue + 10, '1');
    std::string text = "8\r\n\r\n10\n  1.5 \n40\r\n" + padded + "\r\n11\r\n" + overlong + "\r\n";
    // Pairs of group 999 up to where the CR of the code line "30" is the last byte of the
    // first 64 KiB read.
    constexpr std::size_t kCr = 64 * 1024 - 1;
    std::vector<std::string> fillers;
    while (kCr - 2 - text.size() > 7) {
        fillers.emplace_back(std::min<std::size_t>(3000, kCr - 2 - text.size() - 7), 'f');
        text += "999\r\n" + fillers.back() + "\r\n";
    }
    ASSERT_EQ(text.size(), kCr - 2);
    text += "30\r\n\r\n20\r\n7";
    CTextFile file;
    ASSERT_TRUE(file.Open(Write(text), CTextFile::modeRead));
    const auto pair = [&](std::int32_t code, const std::string& value) {
        EXPECT_EQ(file.ReadGroupCode(1), code);
        EXPECT_EQ(file.ReadValue(), static_cast<int>(value.size()));
        EXPECT_EQ(file.TokenView(), value);
    };
    pair(PackGroupCode("8"), "");
    pair(PackGroupCode("10"), "1.5 ");
    pair(PackGroupCode("40"), padded);
    EXPECT_EQ(file.ValueView(), padded);
    pair(PackGroupCode("11"), overlong.substr(0, wedm::dxf::kLongestValue));
    // What a reader takes of a cut value is nothing at all.
    EXPECT_TRUE(file.ValueView().empty());
    for (const std::string& filler : fillers) {
        pair(PackGroupCode("999"), filler);
    }
    pair(PackGroupCode("30"), "");  // the empty line after it, not the LF of its CR LF
    pair(PackGroupCode("20"), "7");
    EXPECT_EQ(file.ReadGroupCode(1), 0);
    EXPECT_EQ(file.ReadValue(), -1);
}

// CR CR LF, as a file whose line ends were converted twice has it, ends one line; CRs that no
// LF follows end lines of their own, empty ones among them.
TEST_F(TextFileTest, LineEndsOfCarriageReturnsKeepValuesInStep) {
    struct Case {
        std::string text;
        std::vector<std::string> values;  // of the groups 8, 10, 20 in turn
    };
    const Case cases[] = {
        {"8\r\r\nA\r\r\n10\r\r\n5\r\r\n20\r\r\n6\r\r\n", {"A", "5", "6"}},
        {"8\r\r10\r5\r20\r6\r", {"", "5", "6"}},
        {"8\r\n\r\n10\r\n5\r\n20\r\n\r\n", {"", "5", ""}},
    };
    for (const Case& c : cases) {
        CTextFile file;
        ASSERT_TRUE(file.Open(Write(c.text), CTextFile::modeRead));
        const char* codes[] = {"8", "10", "20"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(file.ReadGroupCode(1), PackGroupCode(codes[i])) << i;
            EXPECT_EQ(file.ReadValue(), static_cast<int>(c.values[i].size())) << i;
            EXPECT_EQ(file.TokenView(), c.values[i]) << i;
        }
        EXPECT_EQ(file.ReadGroupCode(1), 0);
    }
}

TEST_F(TextFileTest, NulBytesAnywhereInALineAreNoticed) {
    struct Case {
        std::string bytes;
        bool nul;
    };
    const Case cases[] = {
        {"abc\ndef\n", false},
        {std::string("ab\0c\n", 5), true},
        {std::string(300, 'x') + std::string(1, '\0') + "\n", true},
        {std::string(70000, 'y') + std::string(1, '\0') + "z\n", true},
        {std::string("\0", 1), true},
    };
    for (const Case& c : cases) {
        CTextFile file;
        ASSERT_TRUE(file.Open(Write(c.bytes), CTextFile::modeRead));
        while (file.ReadToken() >= 0) {
        }
        EXPECT_EQ(file.SawNulByte(), c.nul) << c.bytes.size();
    }
}

TEST_F(TextFileTest, WrittenLinesAreAnsiCutAtTheBuffer) {
    const auto path = Write("");
    {
        CTextFile file;
        ASSERT_TRUE(file.Open(path, CTextFile::modeWrite));
        file.WriteString(u"图层 A");
        file.WriteString(std::u16string(300, u'w'));
        EXPECT_EQ(file.Close(), 1);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "\xCD\xBC\xB2\xE3 A\r\n" + std::string(259, 'w') + "\r\n");
}

TEST_F(TextFileTest, DecodesTokensInTheFileEncoding) {
    CTextFile file;
    ASSERT_TRUE(file.Open(Write("\xE5\x9B\xBE\xE5\xB1\x82\n"), CTextFile::modeRead));
    EXPECT_FALSE(file.SetTextEncoding("NO-SUCH-ENCODING"));
    ASSERT_TRUE(file.SetTextEncoding("UTF-8"));
    file.ReadToken();
    EXPECT_EQ(file.DecodeToken(), u"图层");
}

TEST_F(TextFileTest, MissingFileIsNotOpened) {
    CTextFile file;
    int error = 0;
    EXPECT_EQ(file.Open("/nonexistent/folder/file.txt", CTextFile::modeRead, &error), 0);
    EXPECT_NE(error, 0);
}

}  // namespace
}  // namespace jq
