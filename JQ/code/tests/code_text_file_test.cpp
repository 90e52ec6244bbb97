// Code files: the lines written, and files read back into equal records.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "JQ/code/tests/code_test_support.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"

namespace jq {
namespace {

constexpr double kPiT = 3.14159265358979323846;

class CodeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("jq_code_files_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::u16string PathOf(const char* name) const {
        return wedm::Utf8ToUtf16((folder_ / name).string());
    }
    std::string Bytes(const std::u16string& path) const {
        std::ifstream in(wedm::Utf16ToUtf8(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Lead-in, a line, a pause, a counter-clockwise and a clockwise arc, a lead line.
    static void FillCode(CBCodeList& list) {
        list.StartPt = list.CurPt = {0, 0};
        list.AddLineTo(5, 0, 0)->R4B = 120;
        CBCode* reversed = list.AddLineTo(5, 3.5, 0);
        reversed->R4B = -340;
        reversed->Signed4B = 340;  // a step cut on the other side
        list.AddPause(1);
        CTrack ccw = testing::CodeArc('N', 0, 3.5, 5, 0, kPiT / 2);
        list.AddArcCode(ccw);
        // Clockwise from the code point (its stored end) a quarter round to (-3, 11.5).
        CTrack cw = testing::CodeArc('S', 0, 11.5, 3, kPiT, 3 * kPiT / 2);
        cw.x2 = 0;
        cw.y2 = 8.5;
        list.AddArcCode(cw);
        list.AddLineTo(0, 0, 1);
        ASSERT_EQ(list.RecordCount, 6);
        // Directed values as the compensation gives them: the 4B value, or its negation on a
        // step cut on the other side.
        for (CBCode& record : list.records) {
            if (&record != reversed) {
                record.Signed4B = record.R4B;
            }
        }
        list.CornerRadius = 0.25;
        list.Offset = 0.13;
    }

    std::filesystem::path folder_;
};

TEST_F(CodeFiles, FullFormatLines) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    list.CodeType = 3;
    list.CornerRadius = 0.2;
    list.Offset = 0.1;
    list.AddLineTo(1.234, 0, 0);
    list.AddPause(0);
    list.AddLineTo(1.234, 2, 1);
    list.GetCutLength(0, 1);
    const std::u16string path = PathOf("full.3b");
    ASSERT_EQ(list.WriteCodeFile(path), 1);
    EXPECT_EQ(list.Changed, 0);
    const std::string expected =
        std::string(51, '*') + "\r\nJQ_Full  " + wedm::Utf16ToUtf8(path) + "\r\n" +
        wedm::Utf16ToAnsi(u"Round=0.20,Offset=0.10;Size=1.23×2.00;EffLen=1.23") + "\r\n" +
        std::string(51, '*') + "\r\n" + "Start Point  =      0.000,      0.000  ;\r\n" +
        "N    1: B          0 B          0 B       1234    GX   L1  ;   1.234,   0.000\r\n" +
        wedm::Utf16ToAnsi(u"N    2: D      ////本条暂停，请在此执行完必要的辅助操作") + "\r\n" +
        "N    3: B          0 B          0 B       2000    GY   L2   /J ;   1.234,   2.000\r\n" +
        wedm::Utf16ToAnsi(u"DD // 全部程序结束") + "\r\n";
    EXPECT_EQ(Bytes(path), expected);
}

TEST_F(CodeFiles, WrittenAndReadBackEqual) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        int concise;
        int keepZeros;
        int p;
        bool fourB;
    };
    const Case cases[] = {
        {"3B full", 3, 0, 0, 0, false},       {"3B concise", 3, 1, 1, 0, false},
        {"L4B full", 4, 0, 0, 1, true},       {"L4B concise", 4, 1, 0, 0, true},
        {"D4B full", 5, 0, 1, 0, true},       {"D4B concise", 5, 1, 0, 0, true},
        {"D4B(hang) full", 7, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        testing::CodeWorkspace ws;
        CBCodeList list;
        FillCode(list);
        list.CodeType = c.kind;
        ws.codeSettings.f = c.concise;
        ws.codeSettings.keepZeros = c.keepZeros;
        ws.codeSettings.p = c.p;
        const std::u16string path = PathOf("job.4b");
        ASSERT_EQ(list.WriteCodeFile(path), 1) << c.name;

        CBCodeList back;
        back.ReadCodeFile(path);
        EXPECT_EQ(back.CodeType, c.kind == 7 ? 5 : c.kind) << c.name;
        ASSERT_EQ(back.records.size(), list.records.size()) << c.name;
        auto it = back.records.begin();
        for (const CBCode& r : list.records) {
            EXPECT_EQ(it->Bx, r.Bx) << c.name;
            EXPECT_EQ(it->By, r.By) << c.name;
            EXPECT_EQ(it->BJ, r.BJ) << c.name;
            EXPECT_EQ(it->G, r.G) << c.name;
            // The concise format holds the machine's fields only.
            EXPECT_EQ(it->Z, r.G == u'D' && c.concise ? 0 : r.Z) << c.name;
            EXPECT_EQ(it->IsLead, c.concise ? 0 : r.IsLead) << c.name;
            if (c.fourB) {
                EXPECT_EQ(it->R4B, r.R4B) << c.name;
                EXPECT_EQ(it->Signed4B, c.concise ? r.R4B : r.Signed4B) << c.name;
            }
            ++it;
        }
        EXPECT_EQ(back.CornerRadius, c.concise ? 0.0 : 0.25) << c.name;
        EXPECT_EQ(back.Offset, c.concise ? 0.0 : 0.13) << c.name;
        EXPECT_NEAR(back.CurPt.x, list.CurPt.x, 1e-9) << c.name;
        EXPECT_NEAR(back.CurPt.y, list.CurPt.y, 1e-9) << c.name;
        EXPECT_EQ(back.Changed, 0);
        EXPECT_EQ(back.CodeFileName, path);
    }
}

TEST_F(CodeFiles, ReaderVariants) {
    testing::CodeWorkspace ws;
    const std::u16string path = PathOf("other.3b");
    {
        std::ofstream out(wedm::Utf16ToUtf8(path), std::ios::binary);
        out << "N   12: B 1000 B 0 B 1000 GX L1\r\n"  // line number dropped
            << "B 0 B 0 B 2000 GY L2\r\n"             // axis line
            << "B B B 2000 GY L2\r\n"                 // blank values: told
            << "DD\r\n"                               // ends nothing
            << "L3 250 B 1000 B 0 B 1000 GX L1\r\n"   // L4B, negative
            << "B 10 B 0 B 10 B 7 GX DD L1\r\n"       // D4B positive
            << "B 10 B 0 B 10 B 7 GX D L3\r\n"        // D4B negative
            << "B 99999999999 B 0 B 5 GX L1\r\n"      // out of int32: told
            << "B 0 B 0 B 0 GX L1\r\n"                // all zero: a pause
            << "D\r\n"
            << "B 5 B 0 B 5 GX Q1\r\n"     // no segment: told
            << "B1000B0B1000GX D L1\r\n";  // a D before the kind of three fields
    }
    CBCodeList list;
    list.AddPause(1);
    const CodeFileReport report = list.ReadCodeFile(path);
    ASSERT_EQ(list.RecordCount, 8);
    auto it = list.records.begin();
    EXPECT_EQ(it->Bx, 1000);
    EXPECT_DOUBLE_EQ(it->Dx, 1);
    ++it;
    EXPECT_EQ(it->By, 2000);
    ++it;
    EXPECT_EQ(it->R4B, -250);
    ++it;
    EXPECT_EQ(it->R4B, 7);
    ++it;
    EXPECT_EQ(it->R4B, -7);
    EXPECT_EQ(it->Z, wedm::SegmentKind('L', 3));
    ++it;
    EXPECT_EQ(it->G, u'D');
    ++it;
    EXPECT_EQ(it->G, u'D');
    ++it;
    EXPECT_EQ(it->Bx, 1000);
    EXPECT_EQ(it->R4B, 0);
    EXPECT_EQ(it->Z, wedm::SegmentKind('L', 1));
    EXPECT_EQ(list.CodeType, 5);
    // The lines that hold a record that cannot be read whole are reported, not shown one by one.
    EXPECT_TRUE(ws.boxes.empty());
    EXPECT_EQ(report.damaged, 3u);
    const std::vector<std::pair<std::size_t, std::u16string>> named = {
        {3, u"B B B 2000 GY L2"}, {8, u"B 99999999999 B 0 B 5 GX L1"}, {11, u"B 5 B 0 B 5 GX Q1"}};
    EXPECT_EQ(report.firstDamaged, named);
}

// Lines read by their form alone: the header is only the writer's size line, whatever a record's
// comment or a line's start holds; a pause may carry its comment right after the D; a record
// behind a word is told, also when the word starts with D.
TEST_F(CodeFiles, TheLoaderReadsEachLineByItsForm) {
    testing::CodeWorkspace ws;
    const struct {
        const char* what;
        const char16_t* line;
        std::size_t records;
        char16_t g;
        std::size_t damaged;
        double round;
    } cases[] = {
        {"the writer's size line", u"Round=0.25,Offset=0.13;Size=1.00\u00D72.00;EffLen=3.00", 0, 0,
         0, 0.25},
        {"a record whose comment holds the size line",
         u"N    1: B 1000 B 0 B 1000 GX L1 ;Round=0.25,Offset=0.13;Size=1.00\u00D72.00;EffLen=3.00",
         1, u'X', 0, 0.0},
        {"a record behind Round=", u"Round=0 B1000B0B1000GXL1", 0, 0, 1, 0.0},
        {"a pause with its comment right after the D", u"D//pause", 1, u'D', 0, 0.0},
        {"a record behind a word that starts with D", u"Do B1000B0B1000GXL1", 0, 0, 1, 0.0},
        {"a D4B record cut short of its fourth field", u"B 0 B 20100 B 20099 GY DD L2", 0, 0, 1,
         0.0},
        {"the record in small letters", u"b 0 b 0 b 20100 gy l2", 0, 0, 1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string path = PathOf("form.3b");
        std::ofstream(wedm::Utf16ToUtf8(path), std::ios::binary)
            << wedm::Utf16ToAnsi(c.line) << "\r\nDD\r\n";
        CBCodeList list;
        const CodeFileReport report = list.ReadCodeFile(path);
        ASSERT_EQ(list.records.size(), c.records);
        if (c.records > 0) {
            EXPECT_EQ(list.records.front().G, c.g);
        }
        EXPECT_EQ(report.damaged, c.damaged);
        EXPECT_EQ(list.CornerRadius, c.round);
    }
}

// Every damaged line is counted; the box names the first five by number and text.
TEST_F(CodeFiles, TheBoxNamesTheFirstFiveDamagedLines) {
    testing::CodeWorkspace ws;
    const std::u16string path = PathOf("many.3b");
    {
        std::ofstream out(wedm::Utf16ToUtf8(path), std::ios::binary);
        for (int i = 1; i <= 7; ++i) {
            out << "B1000B0B1000GXL1\r\nB1000B0B10x" << i << "GXL1\r\n";
        }
    }
    CBCodeList list;
    const CodeFileReport report = list.ReadCodeFile(path);
    EXPECT_EQ(report.damaged, 7u);
    EXPECT_EQ(list.records.size(), 7u);
    EXPECT_EQ(DamagedLinesText(report),
              u"代码文件中有7行代码无法完整读入："
              u"\n第2行：B1000B0B10x1GXL1\n第4行：B1000B0B10x2GXL1\n第6行：B1000B0B10x3GXL1"
              u"\n第8行：B1000B0B10x4GXL1\n第10行：B1000B0B10x5GXL1\n……"
              u"\n\n这些行不会载入，其后的代码将从错误的位置切割。\n仍然载入其余的代码吗？");
}

// A line-number format stored before the settings page refused those whose numbers read as part
// of a record ("L001 B..." as an L4B value): the default numbers are written, and the file loads
// back whole.
TEST_F(CodeFiles, AStoredFormatThatWouldMakeUnreadableNumbersWritesTheDefault) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    FillCode(list);
    list.CodeType = 3;
    for (const char16_t* format : {u"L%03d ", u"B%d", u"%dD"}) {
        ws.codeSettings.od = format;
        const std::u16string path = PathOf("numbered.3b");
        ASSERT_EQ(list.WriteCodeFile(path), 1);
        EXPECT_NE(Bytes(path).find("\r\nN    1: B"), std::string::npos);
        CBCodeList back;
        EXPECT_EQ(back.ReadCodeFile(path).damaged, 0u);
        EXPECT_EQ(back.records.size(), list.records.size());
    }
    ws.codeSettings.od = u"%04d";
    ASSERT_EQ(list.WriteCodeFile(PathOf("numbered.3b")), 1);
    EXPECT_NE(Bytes(PathOf("numbered.3b")).find("\r\n0001 B"), std::string::npos);
}

// A code file not had whole is refused with the drawing readers' reason and loads nothing: memory
// running out while it is read, the file cut by another program meanwhile, a file too large for
// the memory left (a sparse file).
TEST_F(CodeFiles, AFileNotHadWholeIsRefusedWithItsReason) {
    testing::CodeWorkspace ws;
    std::string code;
    for (int i = 0; i < 9000; ++i)
        code += "B10000B0B10000GXL1\r\nB0B1000B1000GYL2\r\n";
    const std::u16string path = PathOf("large.3b");
    std::ofstream(wedm::Utf16ToUtf8(path), std::ios::binary) << code;
    CBCodeList list;
    ASSERT_EQ(list.ReadCodeFile(path).refusal, u"");
    ASSERT_EQ(list.records.size(), 18000u);

    wedm::fileBytesReadFault = [] { throw std::bad_alloc(); };
    CodeFileReport report = list.ReadCodeFile(path);
    wedm::fileBytesReadFault = nullptr;
    EXPECT_EQ(report.refusal, wedm::OutOfMemoryText(code.size()));
    EXPECT_TRUE(list.records.empty());

    static std::string cutPath;
    cutPath = wedm::Utf16ToUtf8(path);
    wedm::fileBytesReadFault = [] { ASSERT_EQ(::truncate(cutPath.c_str(), 100), 0); };
    report = list.ReadCodeFile(path);
    wedm::fileBytesReadFault = nullptr;
    EXPECT_EQ(report.refusal, wedm::kReadErrorText);
    EXPECT_TRUE(list.records.empty());

    const std::uint64_t size = 2 * wedm::MemoryLeft() + (std::uint64_t{1} << 30);
    ASSERT_EQ(::truncate(cutPath.c_str(), static_cast<off_t>(size)), 0);
    report = list.ReadCodeFile(path);
    EXPECT_TRUE(report.refusal.starts_with(u"文件太大（")) << wedm::Utf16ToUtf8(report.refusal);
    EXPECT_TRUE(list.records.empty());

    // A name that leads to no file it can read (a folder of that name, or a file gone since it
    // was chosen) loads nothing, and says so.
    std::filesystem::create_directories(wedm::Utf16ToUtf8(PathOf("folder.3b")));
    const std::u16string small = PathOf("small.3b");
    std::ofstream(wedm::Utf16ToUtf8(small), std::ios::binary) << "B10000B0B10000GXL1\r\n";
    for (const char* name : {"folder.3b", "gone.3b"}) {
        ASSERT_EQ(list.ReadCodeFile(small).refusal, u"");
        ASSERT_EQ(list.records.size(), 1u);
        report = list.ReadCodeFile(PathOf(name));
        EXPECT_EQ(report.refusal, wedm::kCannotOpenText) << name;
        EXPECT_TRUE(list.records.empty());
    }
    EXPECT_TRUE(ws.boxes.empty());
}

TEST_F(CodeFiles, FailedWriteKeepsTheOldFile) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    FillCode(list);
    list.CodeType = 3;
    EXPECT_EQ(list.WriteCodeFile(PathOf("missing/folder/job.3b")), 0);
    EXPECT_EQ(list.Changed, 1);
    // A target that is a folder cannot be replaced: the folder stays.
    const std::u16string target = PathOf("taken.3b");
    std::filesystem::create_directories(wedm::Utf16ToUtf8(target) + "/inside");
    EXPECT_EQ(list.WriteCodeFile(target), 0);
    EXPECT_TRUE(std::filesystem::is_directory(wedm::Utf16ToUtf8(target) + "/inside"));
}

TEST_F(CodeFiles, LoadStartsFromTheOrigin) {
    testing::CodeWorkspace ws;
    CBCodeList list;
    FillCode(list);
    list.CodeType = 4;
    const std::u16string path = PathOf("load.4b");
    ASSERT_EQ(list.WriteCodeFile(path), 1);
    EXPECT_EQ(CodeSaveFilter(4), u"线切割加工代码(*.4b)|*.4b||");
    EXPECT_EQ(CodeSaveFilter(3), u"线切割加工代码(*.3b)|*.3b||");

    list.Offset = 0.2;
    list.StartPt = {7, 7};
    list.GenStatus = 100;
    list.DropCodeForLoad();
    EXPECT_EQ(list.RecordCount, 0);
    EXPECT_EQ(list.Offset, 0);
    EXPECT_EQ(list.CodeType, 0);
    EXPECT_EQ(list.StartPt.x, 0);
    list.Path.tracks.push_back(testing::CodeLine(0, 0, 1, 1));
    list.LoadCodeFile(path);
    EXPECT_TRUE(list.Path.tracks.empty());
    EXPECT_EQ(list.RecordCount, 6);
    EXPECT_EQ(list.CodeType, 4);
    EXPECT_EQ(list.GenStatus, 0);
    EXPECT_EQ(list.Changed, 0);
}

}  // namespace
}  // namespace jq
