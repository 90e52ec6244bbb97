#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace wedm {
namespace {

struct AnsiCase {
    const char* label;
    std::u16string text;
    std::string gbk;
};

const AnsiCase kAnsiCases[] = {
    {"ascii", u"N0001 B1000B2000B3000GXL1", "N0001 B1000B2000B3000GXL1"},
    {"empty", u"", ""},
    {"generate code", u"生成加工代码", "\xC9\xFA\xB3\xC9\xBC\xD3\xB9\xA4\xB4\xFA\xC2\xEB"},
    {"too much code", u"代码量太大，已放弃处理！",
     "\xB4\xFA\xC2\xEB\xC1\xBF\xCC\xAB\xB4\xF3\xA3\xAC\xD2\xD1\xB7\xC5\xC6\xFA\xB4\xA6\xC0\xED"
     "\xA3\xA1"},
    {"mixed", u"JQ线切割编程系统", "JQ\xCF\xDF\xC7\xD0\xB8\xEE\xB1\xE0\xB3\xCC\xCF\xB5\xCD\xB3"},
    {"end line", u"DD // 全部程序结束", "DD // \xC8\xAB\xB2\xBF\xB3\xCC\xD0\xF2\xBD\xE1\xCA\xF8"},
    {"euro", u"€5",
     "\x80"
     "5"},
};

TEST(TextCodec, GbkRoundTrip) {
    for (const AnsiCase& c : kAnsiCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Utf16ToAnsi(c.text), c.gbk);
        EXPECT_EQ(AnsiToUtf16(c.gbk), c.text);
    }
}

TEST(TextCodec, EncodingReplacesWhatCp936CannotHold) {
    const struct {
        std::u16string text;
        std::string ansi;
    } cases[] = {
        {u"ä", "?"},
        {u"a\U0001F600b", "a?b"},  // a surrogate pair is one character
        {u"x\xD800y", "x?y"},      // unpaired surrogate
        {u"代码\xDC00", "\xB4\xFA\xC2\xEB?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16ToAnsi(c.text), c.ansi);
}

TEST(TextCodec, DecodingReadsGb18030) {
    // Four-byte GB18030 sequences and its own two-byte euro.
    EXPECT_EQ(AnsiToUtf16("\x94\x39\xFC\x36"), u"\U0001F600");
    EXPECT_EQ(AnsiToUtf16("\xA2\xE3"), u"€");
}

TEST(TextCodec, TruncatedDoubleByteIsNotSplit) {
    const std::string cut = "\xC9\xFA\xB3";  // 生 and the lead byte of 成
    EXPECT_EQ(AnsiCompletePrefix(cut), 2u);
    EXPECT_EQ(AnsiToUtf16(cut), u"生?");
    EXPECT_EQ(AnsiCompletePrefix("\xC9\xFA\xB3\xC9"), 4u);
    EXPECT_EQ(AnsiCompletePrefix("abc"), 3u);
    // A cut ANSI form keeps whole characters.
    EXPECT_EQ(Utf16ToAnsiLimited(u"生成加工", 5), "\xC9\xFA\xB3\xC9");
    EXPECT_EQ(Utf16ToAnsiLimited(u"ab生", 3), "ab");
    EXPECT_EQ(Utf16ToAnsiLimited(u"ab生", 4), "ab\xC9\xFA");
}

TEST(TextCodec, InvalidBytesBecomeQuestionMarks) {
    EXPECT_EQ(AnsiToUtf16("a\xFF"
                          "b"),
              u"a?b");
}

// Runs of ASCII are taken as they are, the rest goes through the converter: every stretch of
// other bytes reads as it reads alone, wherever it stands among ASCII of any length.
TEST(TextCodec, AsciiAroundOtherTextReadsAsTheConverterReadsIt) {
    const struct {
        std::string bytes;
        std::u16string text;
    } stretches[] = {
        {"\xB0\xA1", u"啊"},
        {"\x81\x41", u"丄"},  // a second byte in the ASCII range
        {"\x81\x30\x81\x30", u"\u0080"},
        {"\x95\x32\x82\x36", u"\U00020000"},
        {"\x80", u"€"},
        {"\xFF", u"?"},
        {"\x81\n", u"?\n"},
        {"\xB0\xA1\r\n\xFF", u"啊\r\n?"},
    };
    const std::string ascii = "N    1: B      23498 B  ";
    for (const auto& s : stretches) {
        for (std::size_t before = 0; before <= 17; ++before) {
            const std::size_t after = 17 - before;
            const std::string bytes = ascii.substr(0, before) + s.bytes + ascii.substr(0, after);
            const std::u16string head(ascii.begin(), ascii.begin() + before);
            const std::u16string tail(ascii.begin(), ascii.begin() + after);
            EXPECT_EQ(AnsiToUtf16(bytes), head + s.text + tail) << before;
            EXPECT_EQ(DecodeText(bytes), head + s.text + tail) << before;
        }
    }
    // An incomplete character at the very end is one '?'.
    EXPECT_EQ(DecodeText("abcdefghij\xB0"), u"abcdefghij?");
}

TEST(TextCodec, DecodeTextHonoursByteOrderMark) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {std::string("\xFF\xFE\x1F\x75\x10\x62", 6), u"生成"},
        {std::string("\xFF\xFE"
                     "A\0B\0C",
                     7),
         u"AB"},  // odd last byte ignored
        {std::string("\xFF\xFE", 2), u""},
        {"\xC9\xFA\xB3\xC9", u"生成"},
        {"\xFF", u"?"},
        // The UTF-8 mark says what follows is UTF-8, not the ANSI code page.
        {"\xEF\xBB\xBF"
         "B\xE7\x94\x9F",
         u"B生"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.text);
}

TEST(TextCodec, Utf16LittleEndianBytes) {
    EXPECT_EQ(Utf16ToUtf16Le(u"生A", true), std::string("\xFF\xFE\x1F\x75"
                                                        "A\0",
                                                        6));
    EXPECT_EQ(Utf16ToUtf16Le(u"生A", false), std::string("\x1F\x75"
                                                         "A\0",
                                                         4));
    EXPECT_EQ(DecodeText(Utf16ToUtf16Le(u"用户终止\U0001F600", true)), u"用户终止\U0001F600");
}

TEST(TextCodec, Utf8Conversions) {
    const struct {
        std::string utf8;
        std::u16string text;
    } valid[] = {
        {"", u""},
        {"/home/用户/图纸.DXF", u"/home/用户/图纸.DXF"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC3\xA4", u"ä"},
    };
    for (const auto& c : valid) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.text);
        EXPECT_EQ(Utf16ToUtf8(c.text), c.utf8);
    }
    EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\xFFFD");                    // cut sequence
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\xFFFD\xFFFD");            // overlong
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\xFFFD\xFFFD\xFFFD");  // encoded surrogate
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

// File names keep their bytes: UTF-8 reads as text, any other byte stands as 0xDC00 plus it
// and comes back as that byte.
TEST(TextCodec, FileNamesKeepTheirBytes) {
    const struct {
        std::string bytes;
        std::u16string text;
    } names[] = {
        {"/home/用户/图纸.jq", u"/home/用户/图纸.jq"},
        // GBK bytes of 图层: CD BC happen to be UTF-8 (U+037C), B2 E3 are no UTF-8.
        {"/tmp/\xCD\xBC\xB2\xE3.jq", u"/tmp/\u037C\xDCB2\xDCE3.jq"},
        {"/tmp/\xB2\xE3.jq", u"/tmp/\xDCB2\xDCE3.jq"},
        {"a\xC3", u"a\xDCC3"},                    // cut sequence
        {"\xC0\x80", u"\xDCC0\xDC80"},            // overlong
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},  // encoded surrogate
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const auto& c : names) {
        EXPECT_EQ(FileNameToUtf16(c.bytes), c.text);
        EXPECT_EQ(Utf16ToFileName(c.text), c.bytes);
    }
    // Other unpaired surrogates are no byte: they become U+FFFD as in UTF-8 text.
    EXPECT_EQ(Utf16ToFileName(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Text conversions stay as they were.
    EXPECT_EQ(Utf16ToUtf8(u"\xDCB2"), "\xEF\xBF\xBD");
}

// File names in a profile: text stays text, a name with bytes that are no UTF-8 becomes a
// file URI of its bytes, and both read back as they were.
TEST(TextCodec, FileNamesKeepTheirBytesInAProfile) {
    struct Case {
        std::string bytes;    // the name on the disk
        std::u16string text;  // as the profile stores it
    };
    const Case cases[] = {
        {"/home/a b/plate.jq", u"/home/a b/plate.jq"},
        {"/home/\xE5\x9B\xBE\xE5\xB1\x82.jq", u"/home/图层.jq"},
        {"file.jq", u"file.jq"},
        {"", u""},
        // GBK bytes of 图层: CD BC is a character of UTF-8, B2 E3 are not.
        {"/data/\xCD\xBC\xB2\xE3/\xB2\xE3.jq", u"file:///data/%CD%BC%B2%E3/%B2%E3.jq"},
        {"/a%b c/\xFF", u"file:///a%25b%20c/%FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::u16string name = FileNameToUtf16(c.bytes);
        EXPECT_EQ(FileNameToProfileText(name), c.text);
        EXPECT_EQ(Utf16ToFileName(FileNameFromProfileText(c.text)), c.bytes);
    }
    // An escape cut short, or not hexadecimal, stands for its own bytes.
    EXPECT_EQ(Utf16ToFileName(FileNameFromProfileText(u"file:///a%4/%zz%4")), "/a%4/%zz%4");
    EXPECT_EQ(Utf16ToFileName(FileNameFromProfileText(u"file:///%e5%9b%be")), "/\xE5\x9B\xBE");
}

TEST(TextCodec, CodePageIsASetting) {
    EXPECT_EQ(AnsiCodePage(), "GBK");
    SetAnsiCodePage("no-such-code-page");
    EXPECT_EQ(AnsiCodePage(), "GBK");
    SetAnsiCodePage("CP1252");
    EXPECT_EQ(Utf16ToAnsi(u"ä生"), "\xE4?");
    EXPECT_EQ(AnsiToUtf16("\xE4"), u"ä");
    SetAnsiCodePage("GBK");
    EXPECT_EQ(Utf16ToAnsi(u"生"), "\xC9\xFA");
}

// Text in the code page a file names reads as the ANSI code page of that name reads; a name
// no converter knows, or none, reads as the ANSI code page (GBK here).
TEST(TextCodec, ANamedCodePageReadsAsTheAnsiCodePageOfThatName) {
    const struct {
        const char* codePage;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"GBK", "\xC7\xD0\xB8\xEE\x80", u"切割€"},      {"CP936", "\x80\xC7", u"€?"},
        {"GB18030", "\x94\x39\xFC\x36", u"\U0001F600"}, {"CP1252", "K\xC4SE\x81", u"KÄSE?"},
        {"UTF-8", "\xE5\x88\x87\xFF\xE5\x88", u"切??"}, {"", "\xB2\xE3\x80", u"层€"},
        {"no-such-code-page", "\xB2\xE3", u"层"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(CodePageDecoder(c.codePage).Decode(c.bytes), c.text);
    }
}

// ASCII text goes out as it is where the code page keeps ASCII, and through the converter
// where it does not; other text is converted either way.
TEST(TextCodec, AsciiGoesStraightThroughOnlyWhereTheCodePageKeepsIt) {
    struct Case {
        const char* codePage;
        bool keepsAscii;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"GBK", true, u" 10", " 10"},
        {"GBK", true, u"-12.500000", "-12.500000"},
        {"GBK", true, u"切割 10", "\xC7\xD0\xB8\xEE 10"},
        {"UTF-16LE", false, u"AB", std::string("A\0B\0", 4)},
        {"CP1252", true, u"Kä", "K\xE4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        SetAnsiCodePage(c.codePage);
        EXPECT_EQ(AnsiKeepsAscii(), c.keepsAscii);
        std::string out = "x";
        AppendAnsi(c.text, out);
        EXPECT_EQ(out, "x" + c.bytes);
        EXPECT_EQ(Utf16ToAnsi(c.text), c.bytes);
    }
    SetAnsiCodePage("GBK");
}

}  // namespace
}  // namespace wedm
