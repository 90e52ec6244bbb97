// What "代码存盘" writes reads back whole three ways: "载入代码" gives the very records with their
// 4B values and marks, and opening the file as a drawing and previewing it in the file dialog
// give the same elements as each other, the geometry the code cuts, with nothing left out.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/model/testing/fake_workspace.h"
#include "suite/testing/preview_matches_open.h"
#include "suite/testing/written_code_files.h"

namespace suite::testing {
namespace {

class WrittenCodeReadsBack : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("suite_written_code_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    jq::testing::FakeWorkspace workspace_;
    std::filesystem::path folder_;
};

// The records as "载入代码" must give them back: the concise format holds the machine's fields
// only, so a pause's step mark, the lead mark and a value cut on the other side are not in it.
void ExpectLoadedAsWritten(const jq::CBCodeList& written, const jq::CBCodeList& loaded,
                           const WrittenCodeSettings& s) {
    const bool fourB = s.kind != wedm::code_kind::k3B;
    EXPECT_EQ(loaded.CodeType,
              s.kind == wedm::code_kind::kD4BHang ? wedm::code_kind::kD4B : s.kind);
    ASSERT_EQ(loaded.records.size(), written.records.size());
    auto back = loaded.records.begin();
    for (const jq::CBCode& r : written.records) {
        SCOPED_TRACE(std::distance(loaded.records.begin(), back));
        EXPECT_EQ(back->Bx, r.Bx);
        EXPECT_EQ(back->By, r.By);
        EXPECT_EQ(back->BJ, r.BJ);
        EXPECT_EQ(back->G, r.G);
        EXPECT_EQ(back->Z, r.G == u'D' && s.concise ? 0 : r.Z);
        EXPECT_EQ(back->IsLead, s.concise ? 0 : r.IsLead);
        EXPECT_EQ(back->R4B, fourB ? r.R4B : 0);
        EXPECT_EQ(back->Signed4B, !fourB ? 0 : s.concise ? r.R4B : r.Signed4B);
        ++back;
    }
    EXPECT_EQ(loaded.CornerRadius, s.concise ? 0.0 : written.CornerRadius);
    EXPECT_EQ(loaded.Offset, s.concise ? 0.0 : written.Offset);
}

// The drawing holds the code's cut: an element for each line and arc record, as long as the
// record and within the code's box.
void ExpectTheCodesGeometry(const std::vector<Element>& opened, jq::CBCodeList& code) {
    std::size_t segments = 0;
    double length = 0.0;
    for (const jq::CBCode& r : code.records) {
        if (r.G != u'D') {
            ++segments;
            length += r.Len;
        }
    }
    ASSERT_EQ(opened.size(), segments);
    double drawn = 0.0;
    for (const Element& e : opened) {
        drawn += LengthOf(e);
    }
    EXPECT_NEAR(drawn, length, 1e-6 * static_cast<double>(segments));
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    code.GetCodeExtents(1, minX, minY, maxX, maxY);
    const std::array<double, 4> box = BoxOf(opened);
    EXPECT_NEAR(box[0], minX, 1e-6);
    EXPECT_NEAR(box[1], minY, 1e-6);
    EXPECT_NEAR(box[2], maxX, 1e-6);
    EXPECT_NEAR(box[3], maxY, 1e-6);
}

TEST_F(WrittenCodeReadsBack, EveryWrittenFileReadsBackWholeThreeWays) {
    // The writer numbers lines by the default format in place of one it would not use: such a
    // format would try nothing of its own.
    for (const std::u16string& format : WrittenLineNumberFormats()) {
        EXPECT_EQ(jq::CheckLineNumberFormat(format), jq::LineNumberFormatCheck::kUsable)
            << wedm::Utf16ToUtf8(format);
    }
    jq::CBCodeList written;
    FillWrittenCode(written);
    for (const WrittenCodeSettings& s : EveryWrittenCodeSetting()) {
        SCOPED_TRACE(s.Name());
        const std::u16string path = WriteCodeFile(workspace_, s, folder_);
        ASSERT_FALSE(path.empty());

        jq::CBCodeList loaded;
        const jq::CodeFileReport report = loaded.ReadCodeFile(path);
        EXPECT_TRUE(report.refusal.empty());
        EXPECT_EQ(report.damaged, 0u);
        ExpectLoadedAsWritten(written, loaded, s);

        BothReads both;
        ReadBoth(path, both);
        EXPECT_EQ(both.told, 0u);
        EXPECT_EQ(both.model.leftOut, 0u);
        for (const std::string& difference : DrawingsThatDiffer(path)) {
            ADD_FAILURE() << difference;
        }
        ExpectTheCodesGeometry(OpenedElements(both.drawing), written);
        EXPECT_TRUE(workspace_.shownMessages.empty());
    }
}

// A 10 mm square of four records with one line changed: a record that cannot be read whole is
// told alike by the three readers, and none of it is taken; a whole record behind blanks, a line
// number, a tab or a byte order mark is read by all three.
TEST_F(WrittenCodeReadsBack, DamagedLinesAreToldAlikeByEveryReader) {
    const std::string square[] = {"B10000B0B10000GXL1", "B0B10000B10000GYL2", "B10000B0B10000GXL3",
                                  "B0B10000B10000GYL4"};
    const struct {
        const char* what;
        std::size_t line;  // the line changed, from 0
        std::string text;
        bool damaged;
    } cases[] = {
        {"a letter inside J", 2, "B10000B0B100x0GXL3", true},
        {"the letter O for a zero", 1, "B0B1O000B10000GYL2", true},
        {"no segment kind", 1, "B0B10000B10000GYQ2", true},
        {"a fourth value without its direction mark", 1, "B0B10000B10000B5GYL2", true},
        {"a word before the record", 2, "X B10000B0B10000GXL3", true},
        // The last byte of a UTF-8 mark read as ANSI takes the B after it into one character:
        // what is left is no record, not a shorter one.
        {"a UTF-8 mark inside the file", 2,
         "\xEF\xBB\xBF"
         "B10000 B0 B10000 B5 GX DD L3",
         true},
        {"a stray CR inside the line", 2, "B10000\rB0\rB10000GXL3", false},
        {"a blank before B", 2, " B10000B0B10000GXL3", false},
        {"a line number", 2, "1: B10000B0B10000GXL3", false},
        {"a tab", 2, "\tB10000B0B10000GXL3", false},
        {"a byte order mark on each line", 4, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes;
        for (std::size_t i = 0; i < 4; ++i) {
            if (c.line == 4) {
                bytes += "\xEF\xBB\xBF";
            }
            bytes += (i == c.line ? c.text : square[i]) + "\r\n";
        }
        const std::filesystem::path file = folder_ / "square.3b";
        {
            std::ofstream out(file, std::ios::binary);
            out << bytes;
        }
        const std::u16string path = wedm::Utf8ToUtf16(file.string());

        jq::CBCodeList loaded;
        const jq::CodeFileReport report = loaded.ReadCodeFile(path);
        BothReads both;
        ReadBoth(path, both);
        for (const std::string& difference : DrawingsThatDiffer(path)) {
            ADD_FAILURE() << difference;
        }
        const std::size_t told = c.damaged ? 1 : 0;
        EXPECT_EQ(report.damaged, told);
        EXPECT_EQ(both.told, told);
        EXPECT_EQ(both.model.leftOut, told);
        EXPECT_EQ(loaded.records.size(), 4 - told);
        EXPECT_EQ(OpenedElements(both.drawing).size(), 4 - told);
        if (c.damaged) {
            ASSERT_EQ(report.firstDamaged.size(), 1u);
            EXPECT_EQ(report.firstDamaged[0].first, c.line + 1);
            EXPECT_EQ(report.firstDamaged[0].second, wedm::AnsiToUtf16(c.text));
        } else {
            EXPECT_NEAR(loaded.CurPt.x, 0.0, 1e-9);
            EXPECT_NEAR(loaded.CurPt.y, 0.0, 1e-9);
        }
    }
}

}  // namespace
}  // namespace suite::testing
