// The ISO texts come from the main program's ISO settings in the shared settings database.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Tessik/ado_database.h"
#include "Vostel/code_edit.h"
#include "Vostel/code_line_text.h"
#include "Vostel/format_text.h"
#include "Vostel/iso_settings.h"

namespace vostel {
namespace {

namespace fs = std::filesystem;

class IsoSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        copy_ = fs::temp_directory_path() / ("iso_settings_" + std::to_string(getpid()) + ".mdb");
        fs::copy_file(fs::path(bin) / "info.mdb", copy_, fs::copy_options::overwrite_existing);
        ASSERT_EQ(db_.Open(copy_.u16string().c_str(), u""), 1);
    }
    void TearDown() override {
        db_.Close();
        fs::remove(copy_);
    }

    // Stores the fields into the table's one record.
    void Store(std::vector<std::pair<const char16_t*, wedm::FieldValue>> fields) {
        ASSERT_EQ(db_.OpenSet(u"iso"), 1);
        for (const auto& [field, value] : fields)
            ASSERT_EQ(db_.PutCollect(field, value), 1) << char(field[0]) << char(field[1]);
        ASSERT_EQ(db_.Update(), 1);
        db_.CloseSet();
    }

    fs::path copy_;
    CAdoDatabase db_;
};

// A small ISO job from (1, 2): a line, a counter-clockwise quarter arc, a jump line between
// two pauses and a clockwise quarter arc.
CBCodeList SmallIsoJob(const IsoSettings& settings) {
    wedm::handoff::Block block;
    block.codeKind = 6;
    block.startX = 1;
    block.startY = 2;
    const auto add = [&block](char letter, int32_t kind, double sx, double sy, double dx,
                              double dy) {
        wedm::handoff::Record r;
        r.letter = static_cast<uint8_t>(letter);
        r.kind = kind;
        r.startX = sx, r.startY = sy, r.dx = dx, r.dy = dy;
        block.records.push_back(r);
    };
    add('X', SegmentKind('L', 1), 0, 0, 5, 0);   // (1, 2) to (6, 2)
    add('Y', SegmentKind('N', 4), 0, -3, 3, 3);  // about (6, 5) to (9, 5)
    add('D', 0, 0, 0, 0, 0);
    add('Y', SegmentKind('L', 2), 0, 0, 0, 4);  // to (9, 9)
    add('D', 0, 0, 0, 0, 0);
    add('X', SegmentKind('S', 1), 0, 2, 2, -2);  // about (9, 7) to (11, 7)
    CBCodeList list;
    ApplyIsoSettings(settings, list);
    list.LoadBlock(block, false);
    return list;
}

TEST_F(IsoSettingsTest, ShippedSettingsMakeAValidIsoProgram) {
    const IsoSettings s = ReadIsoSettings(db_);
    EXPECT_EQ(s.texts.line, u"G01 X%lf Y%lf");
    EXPECT_EQ(s.texts.clockwise, u"G02 X%lf Y%lf I%lf J%lf");
    EXPECT_EQ(s.texts.counterClockwise, u"G03 X%lf Y%lf I%lf J%lf");
    EXPECT_EQ(s.coordinateMode, 0);
    EXPECT_EQ(s.floatValues, 1);

    CBCodeList list = SmallIsoJob(s);
    const std::vector<std::u16string> expected = {
        u"G92 X1.000000 Y2.000000",
        u"N   1: G01 X6.000000 Y2.000000",
        u"N   2: G03 X9.000000 Y5.000000 I6.000000 J5.000000",
        u"N   3: M00",
        u"N   4: G00 X9.000000 Y9.000000",
        u"N   5: M00",
        u"N   6: G02 X11.000000 Y7.000000 I9.000000 J7.000000",
        u"N   7: M02",
    };
    EXPECT_EQ(MakeCodeLines(list, {}), expected);

    // The date header the serial link sends first.
    const std::vector<FormatArg> date = {int64_t{2026}, int64_t{3}, int64_t{4},
                                         int64_t{5},    int64_t{6}, int64_t{7}};
    EXPECT_EQ(FormatText(s.texts.dateHeader, date), u"(2026-03-04 05:06:07)");

    // With the G02 format in place a typed arc is taken as clockwise.
    list.curX = 9;
    list.curY = 9;
    CBCode typed = *list.records[5];
    ASSERT_TRUE(ParseIsoText(list, u"G02 X11 Y7 I9 J7", typed));
    EXPECT_EQ(typed.KindLetter(), 'S');
    EXPECT_DOUBLE_EQ(typed.dx, 2);
    EXPECT_DOUBLE_EQ(typed.dy, -2);
}

TEST_F(IsoSettingsTest, OperatorsSettingsAreUsed) {
    Store({{u"cm", uint8_t{1}},
           {u"fl", false},
           {u"sl", u"G92 X%ld Y%ld"},
           {u"g1", u"G01X%ldY%ld"},
           {u"g3", u"G03 X%ld Y%ld I%ld J%ld"},
           {u"jl", u""},
           {u"m1", u"M50"}});
    const IsoSettings s = ReadIsoSettings(db_);
    EXPECT_EQ(s.coordinateMode, 1);
    EXPECT_EQ(s.floatValues, 0);
    CBCodeList list = SmallIsoJob(s);
    const std::vector<std::u16string> lines = MakeCodeLines(list, {});
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], u"G92 X1000 Y2000");
    EXPECT_EQ(lines[1], u"N   1: G01X6000Y2000");
    // The centre from the start point (6, 2): (0, 3).
    EXPECT_EQ(lines[2], u"N   2: G03 X9000 Y5000 I0 J3000");
    // The marker before the pause that comes before the jump line.
    EXPECT_EQ(lines[3], u"N   3: M50");
    EXPECT_EQ(lines[4], u"N   4: M00");
    EXPECT_EQ(lines[5], u"N   5: G01X9000Y9000");
}

TEST_F(IsoSettingsTest, MissingTableRecordOrFieldAndRefusedFormatsKeepTheDefaults) {
    const IsoSettings defaults = DefaultIsoSettings();
    const auto same = [](const IsoSettings& a, const IsoSettings& b) {
        const IsoTexts &x = a.texts, &y = b.texts;
        return a.coordinateMode == b.coordinateMode && a.numbered == b.numbered &&
               a.incremental == b.incremental && a.floatValues == b.floatValues &&
               x.startLine == y.startLine && x.line == y.line && x.clockwise == y.clockwise &&
               x.counterClockwise == y.counterClockwise && x.pause == y.pause && x.end == y.end &&
               x.multiCut == y.multiCut && x.dateHeader == y.dateHeader && x.marker1 == y.marker1 &&
               x.marker2 == y.marker2 && x.jumpLine == y.jumpLine;
    };

    // Formats that would read what is not there, and a centre mode out of range.
    Store({{u"cm", uint8_t{7}},
           {u"g1", u"G01 X%s Y%lf"},
           {u"g2", u"G02 X%lf Y%lf I%lf J%lf K%lf"},
           {u"dh", u"%n"},
           {u"sl", wedm::FieldValue()},
           {u"ps", u"M01"}});
    IsoSettings read = ReadIsoSettings(db_);
    EXPECT_EQ(read.texts.pause, u"M01");
    read.texts.pause = defaults.texts.pause;
    EXPECT_TRUE(same(read, defaults));

    ASSERT_EQ(db_.OpenSet(u"iso"), 1);
    ASSERT_EQ(db_.Delete(1), 1);
    db_.CloseSet();
    EXPECT_TRUE(same(ReadIsoSettings(db_), defaults));

    ASSERT_EQ(db_.DeleteTable(u"iso"), 1);
    EXPECT_TRUE(same(ReadIsoSettings(db_), defaults));
    // The presets are still there to read after it.
    EXPECT_EQ(db_.OpenSet(u"vostel"), 1);
}

}  // namespace
}  // namespace vostel
