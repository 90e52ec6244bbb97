// The shipped settings database as the build makes it in the program folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Tessik/ado_database.h"

using wedm::FieldValue;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh per-process copy of the shipped info.mdb, opened in SetUp; TearDown
// closes it and deletes the copy, so writes never reach the shipped file.
class InfoDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The variable names the build output folder. A failed assertion here ends SetUp, so no
        // test body runs against a missing database.
        const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        const fs::path shipped = fs::path(bin) / "info.mdb";
        ASSERT_TRUE(fs::exists(shipped));
        // Tests write, so they work on a copy.
        copy_ = fs::temp_directory_path() / ("info_test_" + std::to_string(getpid()) + ".mdb");
        // overwrite_existing replaces a copy left behind by an earlier run that had the same
        // process id.
        fs::copy_file(shipped, copy_, fs::copy_options::overwrite_existing);
        // Open reports success as 1, and every test relies on the connection opened here.
        ASSERT_EQ(db_.Open(copy_.u16string().c_str(), u""), 1);
    }
    void TearDown() override {
        // Closing first releases the database before its file is removed.
        db_.Close();
        fs::remove(copy_);
    }

    fs::path copy_;
    CAdoDatabase db_;
};

// One expected field value of one seeded settings table; the test compares it to GetCollect's
// result with ==, so the literal's C++ type must match the field's stored type.
struct Seed {
    const char16_t* table;
    const char16_t* field;
    FieldValue value;
};

TEST_F(InfoDatabaseTest, EverySettingsTableHoldsItsSeededRecord) {
    // The integer literals carry explicit widths (int32_t, int16_t, uint8_t) so that each
    // FieldValue holds the same type the field stores; empty text fields are given as u"".
    const Seed seeds[] = {
        {u"st1", u"tg", int32_t{6}},
        {u"st1", u"ms", int32_t{20}},
        {u"st1", u"hd", int32_t{0}},
        {u"st1", u"cp", 0.02},
        {u"st1", u"cd", true},
        {u"st1", u"rm1", false},
        {u"st1", u"au", false},
        {u"st2", u"dir", u""},
        {u"st2", u"mr", 1000.0},
        {u"st2", u"mrf", 10000.0},
        {u"st2", u"dp", 0.001},
        {u"st2", u"de", 6.0},
        {u"st2", u"f", int32_t{0}},
        {u"st2", u"od", u"N%5d:"},
        {u"st2", u"0", false},
        {u"st2", u"p", false},
        {u"st2", u"tmp", false},
        {u"st3", u"rm", true},
        {u"st3", u"mnu", u"BCDAEAIFAGAH"},
        {u"pn1", u"z", 1.0},
        {u"pn1", u"h", 100.0},
        {u"pn1", u"sh", false},
        {u"pn1", u"a", false},
        {u"pn1", u"f", true},
        {u"pn2", u"d", true},
        {u"pn2", u"t", true},
        {u"pn2", u"c", true},
        {u"pn2", u"m", true},
        {u"pn2", u"r", false},
        {u"pn2", u"p", false},
        {u"pn2", u"l", false},
        {u"pn2", u"i", false},
        {u"pn3", u"ll", int32_t{10}},
        {u"pn3", u"rr", int32_t{10}},
        {u"pn3", u"tt", int32_t{10}},
        {u"pn3", u"bb", int32_t{10}},
        {u"pn4", u"lw", int16_t{1}},
        {u"pn4", u"fs", int16_t{12}},
        {u"pn4", u"b", false},
        {u"iso", u"cm", uint8_t{0}},
        {u"iso", u"nw", false},
        {u"iso", u"inc", false},
        {u"iso", u"fl", true},
        {u"iso", u"sl", u"G92 X%lf Y%lf"},
        {u"iso", u"g1", u"G01 X%lf Y%lf"},
        {u"iso", u"g2", u"G02 X%lf Y%lf I%lf J%lf"},
        {u"iso", u"g3", u"G03 X%lf Y%lf I%lf J%lf"},
        {u"iso", u"ps", u"M00"},
        {u"iso", u"ed", u"M02"},
        {u"iso", u"rf", u"(R%d)"},
        {u"iso", u"dh", u"(%04d-%02d-%02d %02d:%02d:%02d)"},
        {u"iso", u"m1", u""},
        {u"iso", u"m2", u""},
        {u"iso", u"jl", u"G00"},
    };
    for (const Seed& seed : seeds) {
        // Builds a label for failure messages only: the first three characters of the table name
        // (every seeded table has a three-letter name) plus the field name, each char16_t narrowed
        // to char.
        const std::string label =
            std::string(seed.table, seed.table + 3) + "." +
            std::string(seed.field, seed.field + std::char_traits<char16_t>::length(seed.field));
        // ASSERT stops the test at the first table that will not open, since later reads would
        // come from the wrong set.
        ASSERT_EQ(db_.OpenSet(seed.table), 1) << label;
        // Each seeded table must hold exactly one record.
        EXPECT_EQ(db_.GetRecordCount(), 1) << label;
        EXPECT_EQ(db_.GetCollect(seed.field), seed.value) << label;
    }
}

// A new record in every table, including the empty tool table and vostel, must accept each listed
// field name and refuse an unknown one.
TEST_F(InfoDatabaseTest, EveryTableHasItsFields) {
    struct Table {
        const char16_t* name;
        std::vector<const char16_t*> fields;
    };
    const Table tables[] = {
        {u"st1", {u"tg", u"ms", u"hd", u"cp", u"cd", u"rm1", u"au"}},
        {u"st2", {u"dir", u"mr", u"mrf", u"dp", u"de", u"f", u"od", u"0", u"p", u"tmp"}},
        {u"st3", {u"rm", u"mnu"}},
        {u"pn1", {u"z", u"h", u"sh", u"a", u"f"}},
        {u"pn2", {u"d", u"t", u"c", u"m", u"r", u"p", u"l", u"i"}},
        {u"pn3", {u"ll", u"rr", u"tt", u"bb"}},
        {u"pn4", {u"lw", u"fs", u"b"}},
        {u"tool", {u"n", u"c", u"p", u"d"}},
        {u"iso",
         {u"cm", u"nw", u"inc", u"fl", u"sl", u"g1", u"g2", u"g3", u"ps", u"ed", u"rf", u"dh",
          u"m1", u"m2", u"jl"}},
        {u"vostel", {u"name",  u"pause2", u"stop2", u"type",  u"date",    u"0",    u"true",
                     u"mode",  u"answer", u"line",  u"pause", u"stop",    u"fill", u"count",
                     u"width", u"space",  u"an",    u"cn",    u"timeout", u"idle", u"d"}},
    };
    for (const Table& table : tables) {
        // The result is not checked: the empty tool table opens with 0, yet AddNew must still
        // succeed on it.
        db_.OpenSet(table.name);
        ASSERT_EQ(db_.AddNew(), 1);
        for (const char16_t* field : table.fields) {
            // An empty FieldValue is written, so this tests the field name, not a value. The
            // message uses two characters of the table name and the field's first character.
            EXPECT_EQ(db_.PutCollect(field, FieldValue()), 1)
                << std::string(table.name, table.name + 2) << "." << char(field[0]);
        }
        EXPECT_EQ(db_.PutCollect(u"unknown", FieldValue()), 0);
    }
}

// Each case writes one value, saves, reopens the table and, for accepted values, reads the value
// back and compares it.
TEST_F(InfoDatabaseTest, FieldsKeepTheirTypesAndRanges) {
    struct Case {
        const char16_t* table;
        const char16_t* field;
        FieldValue value;
        int accepted;
    };
    const Case cases[] = {
        {u"st1", u"tg", int32_t{100000}, 1},
        {u"st2", u"od", u"N%%5d: and then some more text beyond fifty characters", 0},
        {u"pn4", u"fs", int32_t{40000}, 0},
        {u"vostel", u"timeout", int32_t{115200}, 1},  // baud rates above 32767 survive
        {u"vostel", u"type", int32_t{256}, 0},
        {u"vostel", u"pause2", u"12345678901234567890", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(db_.OpenSet(c.table), 1);
        EXPECT_EQ(db_.PutCollect(c.field, c.value), c.accepted);
        // Update must succeed even after a refused PutCollect, so a refusal leaves the record
        // usable.
        ASSERT_EQ(db_.Update(), 1);
        ASSERT_EQ(db_.OpenSet(c.table), 1);
        if (c.accepted) {
            // Both sides are compared through ToLong, so a field stored at a different width than
            // the int32_t written still compares numerically.
            EXPECT_EQ(db_.GetCollect(c.field).ToLong(), c.value.ToLong());
        }
    }
}

// tool starts with no records (OpenSet reports 0 there) but accepts a new one. The vostel table
// ships exactly three preset records, each with a fixed type.
TEST_F(InfoDatabaseTest, ToolTableStartsEmptyAndPresetsOnePerLinkMode) {
    EXPECT_EQ(db_.OpenSet(u"tool"), 0);
    EXPECT_EQ(db_.GetRecordCount(), 0);
    EXPECT_EQ(db_.AddNew(), 1);
    for (const char16_t* field : {u"n", u"c", u"p", u"d"}) {
        EXPECT_EQ(db_.PutCollect(field, u"/usr/bin/x $(CodeName)"), 1);
    }
    EXPECT_EQ(db_.Update(), 1);
    const struct {
        const char16_t* name;
        int32_t type;
    } presets[] = {{u"标准应答(慢)", 0}, {u"标准同步", 1}, {u"串口通讯", 2}};
    for (const auto& preset : presets) {
        // Opens vostel at the record whose name field holds the preset's name.
        ASSERT_EQ(db_.OpenSet(u"vostel", preset.name, u"name"), 1);
        EXPECT_EQ(db_.GetCollect(u"type").ToLong(), preset.type);
    }
    ASSERT_EQ(db_.OpenSet(u"vostel"), 1);
    // Exactly three records, so the presets checked above are all of them.
    EXPECT_EQ(db_.GetRecordCount(), 3);
}

}  // namespace
