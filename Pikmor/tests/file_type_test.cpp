// File types by extension, titles from paths and the text file's lines.

#include "Pikmor/file_type.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <new>
#include <string>

#include "Pikmor/text_file.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "reader_test_support.h"

namespace pikmor {
namespace {

TEST(FileTypeTest, TypesByTheTextAfterTheLastDot) {
    const struct {
        const char16_t* path;
        int type;
    } cases[] = {
        {u"/d/part.JQ", kNativeType}, {u"/d/part.Dxf", kDxfType},
        {u"/d/part.3B", kCode3BType}, {u"/d/part.4b", kCode3BType},
        {u"/d/part.jpeg", kJpegType}, {u"/d/part.dat", kAutopType},
        {u"/d/part.gra", kGraType},   {u"/d/part.iso", kIsoType},
        {u"/d/part.gif", kGifType},   {u"/d/part.txt", kUnknownType},
        {u"/d/part", kUnknownType},   {u"/d/a.b/part", kUnknownType},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectType(c.path), c.type) << wedm::Utf16ToUtf8(c.path);
    }
    EXPECT_EQ(TypeLabel(kYhType), u"YH 图形文件");
    EXPECT_EQ(TypeLabel(kCode3BType), u"线切割加工代码");
    EXPECT_TRUE(IsPictureType(kBmpType) && !IsPictureType(kIsoType));
}

TEST(FileTypeTest, TitleIsTheNameAfterTheLastSeparator) {
    EXPECT_EQ(TitleOfPath(u"/home/op/part.dxf"), u"part.dxf");
    EXPECT_EQ(TitleOfPath(u"/a.dat"), u"a.dat");
    EXPECT_EQ(TitleOfPath(u"part.dxf"), u"");
}

TEST(FileTypeTest, UnknownFilesLeaveTheModelAlone) {
    PreviewModel model;
    model.title = u"kept";
    AddLine(model.lines, 0, 0, 1, 1);
    EXPECT_EQ(LoadDrawingFile(u"/nowhere/part.txt", model, {}), kUnknownType);
    EXPECT_EQ(model.title, u"kept");
    EXPECT_EQ(model.lines.size(), 1u);
    // A known type that cannot be opened gives an empty preview named after the file.
    EXPECT_EQ(LoadDrawingFile(u"/nowhere/part.dxf", model, {}), kDxfType);
    EXPECT_EQ(model.title, u"part.dxf");
    EXPECT_TRUE(model.lines.empty());
}

TEST(FileTypeTest, TextLinesInEitherEncodingWithoutBlankLines) {
    testing::ScratchFolder folder;
    const std::string ansi =
        "\r\n\r\nL1=" + wedm::Utf16ToAnsi(u"直线") + "\r\n\n" + std::string(3000, 'x') + "\r\nend";
    const std::string utf16 =
        "\xFF\xFE" +
        wedm::Utf16ToUtf16Le(u"\r\nL1=直线\r\n\r\n" + std::u16string(3000, u'x') + u"\nend", false);
    for (const std::string& bytes : {ansi, utf16}) {
        CTextFile file;
        PreviewModel model;
        ASSERT_TRUE(file.Open(folder.Write("t.txt", bytes), model));
        std::u16string line;
        ASSERT_EQ(file.ReadString(line), 1);
        EXPECT_EQ(line, u"L1=直线");
        ASSERT_EQ(file.ReadLine(), 2047);
        EXPECT_EQ(file.Line(), std::u16string(2047, u'x'));
        ASSERT_EQ(file.ReadString(line), 1);
        EXPECT_EQ(line, u"end");
        EXPECT_EQ(file.ReadString(line), 0);
        EXPECT_TRUE(line.empty());
    }
}

// Drawings of each kind the preview reads whole, each more than 256 KiB (so mapped).
struct Drawing {
    const char* name;
    std::string bytes;
};

std::vector<Drawing> LargeDrawings() {
    std::string dxf = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    std::string code;
    std::string dat;
    std::string iso = "%\r\n";
    for (int i = 0; i < 9000; ++i) {
        const std::string y = std::to_string(i);
        dxf +=
            "0\r\nLINE\r\n8\r\n0\r\n10\r\n0\r\n20\r\n" + y + "\r\n11\r\n80\r\n21\r\n" + y + "\r\n";
        code += "B10000B0B10000GXL1\r\nB0B1000B1000GYL2\r\n";
        dat += "L " + std::to_string(i + 1) + "=0.00000," + y + ",80.00000," + y + "\r\n";
        iso += "G01 X80000 Y" + y + "000\r\nG01 X0 Y" + y + "500\r\n";
    }
    dxf += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return {{"large.dxf", dxf}, {"large.3b", code}, {"large.dat", dat}, {"large.iso", iso}};
}

// A drawing the preview cannot have whole shows nothing of it and says why in the status line:
// too large for the memory left, memory running out (when the file's bytes are had, or once
// elements were read), or the file cut by another program while it is read.
TEST(FileTypeTest, ADrawingNotHadWholeIsRefusedWithItsReason) {
    testing::ScratchFolder folder;
    static std::string cutPath;
    for (const Drawing& d : LargeDrawings()) {
        SCOPED_TRACE(d.name);
        const std::u16string path = folder.Write(d.name, d.bytes);
        const std::string file = wedm::Utf16ToUtf8(path);
        ASSERT_GT(testing::Load(path).lines.size(), 1000u);

        wedm::fileBytesReadFault = [] { throw std::bad_alloc(); };
        PreviewModel model = testing::Load(path);
        wedm::fileBytesReadFault = nullptr;
        EXPECT_EQ(model.refusal, wedm::OutOfMemoryText(d.bytes.size()));
        EXPECT_TRUE(model.lines.empty() && model.arcs.empty());
        EXPECT_EQ(model.title, TitleOfPath(path));

        // Out of memory once a thousand elements were read: none of them is shown.
        elementListFault = [](std::size_t elements) {
            if (elements > 1000) {
                throw std::bad_alloc();
            }
        };
        model = testing::Load(path);
        elementListFault = nullptr;
        EXPECT_EQ(model.refusal, wedm::OutOfMemoryText(d.bytes.size()));
        EXPECT_TRUE(model.lines.empty() && model.arcs.empty());

        cutPath = file;
        wedm::fileBytesReadFault = [] { ASSERT_EQ(truncate(cutPath.c_str(), 100), 0); };
        model = testing::Load(path);
        wedm::fileBytesReadFault = nullptr;
        EXPECT_EQ(model.refusal, wedm::kReadErrorText);
        EXPECT_TRUE(model.lines.empty() && model.arcs.empty());

        const std::uint64_t size = 2 * wedm::MemoryLeft() + (std::uint64_t{1} << 30);
        ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(size)), 0);
        model = testing::Load(path);
        EXPECT_TRUE(model.refusal.starts_with(u"文件太大（")) << wedm::Utf16ToUtf8(model.refusal);
        EXPECT_TRUE(model.lines.empty() && model.arcs.empty());
    }
}

// A drawing whose name is no UTF-8 (GBK bytes of 层, from another system): memory running out
// while it is read is told with the file's size, and its date is shown, both asked of the file
// by its own name.
TEST(FileTypeTest, AFileWhoseNameIsNoUtf8IsToldWithItsOwnSize) {
    testing::ScratchFolder folder;
    const Drawing drawing = LargeDrawings()[0];
    const std::filesystem::path file = folder.Path("\xB2\xE3.dxf");
    std::ofstream(file, std::ios::binary) << drawing.bytes;
    const std::u16string path = wedm::FileNameToUtf16(file.native());
    wedm::fileBytesReadFault = [] { throw std::bad_alloc(); };
    const PreviewModel model = testing::Load(path);
    wedm::fileBytesReadFault = nullptr;
    EXPECT_EQ(model.refusal, wedm::OutOfMemoryText(drawing.bytes.size()));
    EXPECT_FALSE(FileDateText(path).empty());
}

}  // namespace
}  // namespace pikmor
