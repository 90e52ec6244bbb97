/*
 * Tests CSysSettings against a copy of the shipped info.mdb in a per-process temporary folder.
 * They cover loading the defaults, restoring missing, emptied or wholly truncated tables, keeping
 * program-owned flag bits, and clamping the precisions. They also cover falling back to default
 * values when the file is unreadable or read-only, and writing back only loaded tables and only
 * changed fields. The fixture's helpers change the file directly before a load. DatabaseText dumps
 * the file with plain SQLite so a rebuilt file can be compared record by record with the shipped
 * one.
 */
#include "JQ/settings/sys_settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Tessik/ado_database.h"

namespace fs = std::filesystem;
using wedm::FieldValue;

namespace jq {
namespace {

using namespace print_flags;

class SysSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The shipped database is found through WEDM_TEST_BIN_DIR; without it every test stops
        // here.
        const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        // The process id keeps parallel test processes on separate copies, and overwrite_existing
        // lets SetUp run again within one test and start from the shipped file anew.
        folder_ = fs::temp_directory_path() / ("jq_settings_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        file_ = folder_ / "info.mdb";
        fs::copy_file(fs::path(bin) / "info.mdb", file_, fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        // The database is closed before its folder is removed, since a test may end with it open.
        db_.Close();
        fs::remove_all(folder_);
    }

    // Opens the record as start-up does, with the temporary folder as program folder and the copy
    // as database.
    int OpenRecord() { return settings_.Open(db_, print_, folder_.u16string(), file_.u16string()); }
    // Changes the stored file before the record is loaded from it.
    void Store(const char16_t* table, const char16_t* field, FieldValue value) {
        // Opens and closes the file itself, so the next load reads it afresh with the change in
        // place.
        ASSERT_EQ(db_.Open(file_.u16string().c_str(), u""), 1);
        ASSERT_EQ(db_.OpenSet(table), 1);
        ASSERT_EQ(db_.PutCollect(field, value), 1);
        ASSERT_EQ(db_.Update(), 1);
        db_.Close();
    }
    // Marks the file as written by a newer format, which SQLite opens read-only (write
    // permissions do not stop root); version 2 makes it writable again.
    void MakeReadOnly(char version = 3) {
        std::fstream file(file_, std::ios::in | std::ios::out | std::ios::binary);
        // Offset 18 of an SQLite file header is the write-version byte; only that one byte is
        // overwritten.
        file.seekp(18);
        file.put(version);
    }
    void Drop(const char16_t* table) {
        ASSERT_EQ(db_.Open(file_.u16string().c_str(), u""), 1);
        ASSERT_EQ(db_.DeleteTable(table), 1);
        db_.Close();
    }

    fs::path folder_;
    fs::path file_;
    CAdoDatabase db_;
    CSysSettings settings_;
    PRINTINFO print_;
};

TEST_F(SysSettingsTest, FreshDatabaseLoadsTheDefaults) {
    ASSERT_EQ(OpenRecord(), 1);
    const CSysSettings& s = settings_;
    EXPECT_EQ(s.programFolder, folder_.u16string() + u"/");
    EXPECT_EQ(s.linkParameterChar, 0x30);
    EXPECT_EQ(s.tg, 6);
    EXPECT_EQ(s.ms, 20);
    EXPECT_EQ(s.hd, 0);
    EXPECT_DOUBLE_EQ(s.cp, 0.02);
    EXPECT_EQ(s.cd, 1);
    EXPECT_EQ(s.rm1, 0);
    EXPECT_EQ(s.au, 0);
    EXPECT_EQ(s.dir, u"");
    EXPECT_DOUBLE_EQ(s.mr, 1000.0);
    EXPECT_DOUBLE_EQ(s.mrf, 10000.0);
    EXPECT_DOUBLE_EQ(s.dp, 0.001);
    EXPECT_DOUBLE_EQ(s.de, 6.0);
    EXPECT_EQ(s.f, 0);
    EXPECT_EQ(s.od, u"N%5d:");
    EXPECT_EQ(s.zeroField + s.p + s.tmp, 0);
    EXPECT_EQ(s.rm, 1);
    EXPECT_EQ(s.mnu, u"BCDAEAIFAGAH");
    EXPECT_EQ(print_.flags,
              kLoaded | kFitPage | kDrawing | kCodeGraphics | kCodeListing | kDimensions);
    EXPECT_DOUBLE_EQ(print_.z, 1.0);
    EXPECT_DOUBLE_EQ(print_.h, 100.0);
    EXPECT_EQ(print_.ll + print_.rr + print_.tt + print_.bb, 40);
    EXPECT_EQ(print_.lw, 1);
    EXPECT_EQ(print_.fs, 12);
}

// Every table of a database as plain SQL sees it: its definition without quotes and spaces,
// then its records, each value with its storage class.
std::vector<std::string> DatabaseText(const fs::path& file) {
    sqlite3* db = nullptr;
    // Opened read-only so the dump cannot change the file it describes.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> out;
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    // Tables are listed by name so two dumps come in the same order: all definitions first, then
    // all records.
    sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name",
                       -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW) {
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
        // Quotes and whitespace are dropped so a table recreated with other quoting or spacing
        // still compares equal.
        std::erase_if(
            sql, [](char c) { return c == '"' || std::isspace(static_cast<unsigned char>(c)); });
        out.push_back(sql);
    }
    sqlite3_finalize(list);
    for (const std::string& table : tables) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY rowid").c_str(), -1,
                           &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::string row = table + ":";
            for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                const unsigned char* text = sqlite3_column_text(rows, i);
                // Each value is written as its SQLite storage class number, then its text. A NULL
                // gives an empty text, so the class number keeps it apart from an empty string.
                row += " " + std::to_string(sqlite3_column_type(rows, i)) + "=" +
                       (text ? reinterpret_cast<const char*>(text) : "");
            }
            out.push_back(row);
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return out;
}

// A settings database emptied to nothing gets every table of the shipped one back, with its
// fields and records, not only the tables the record reads.
TEST_F(SysSettingsTest, AnEmptiedDatabaseGetsEveryShippedTableBack) {
    const std::vector<std::string> shipped = DatabaseText(file_);
    // The shipped file must hold ten tables, more than the seven the record reads, so the check
    // covers tables the record never loads.
    ASSERT_EQ(std::count_if(shipped.begin(), shipped.end(),
                            [](const std::string& s) { return s.starts_with("CREATETABLE"); }),
              10);
    // Truncated to zero bytes the file is no database at all, yet the open must rebuild it.
    std::ofstream(file_, std::ios::trunc).close();
    ASSERT_EQ(fs::file_size(file_), 0u);
    EXPECT_EQ(OpenRecord(), 1);
    db_.Close();
    // The rebuilt file must match the shipped one in every definition and record.
    EXPECT_EQ(DatabaseText(file_), shipped);
    // A table merely emptied stays empty: a link preset list may be.
    ASSERT_EQ(db_.Open(file_.u16string().c_str(), u""), 1);
    // Deleting the first record until Delete returns 0 empties vostel, which is not one of the
    // seven settings tables.
    db_.OpenSet(u"vostel");
    while (db_.Delete(1) != 0) {
    }
    db_.Close();
    ASSERT_EQ(OpenRecord(), 1);
    // A result of 0 and a record count of 0 show the table was left empty rather than refilled.
    ASSERT_EQ(db_.OpenSet(u"vostel"), 0);
    EXPECT_EQ(db_.GetRecordCount(), 0);
}

TEST_F(SysSettingsTest, EachPrintFieldSetsItsOwnBit) {
    struct Case {
        const char16_t* table;
        const char16_t* field;
        int32_t mask;
    };
    const Case cases[] = {
        {u"pn1", u"sh", kFixedHeight}, {u"pn1", u"a", kFitWidth},
        {u"pn1", u"f", kFitPage},      {u"pn2", u"d", kDrawing},
        {u"pn2", u"t", kCodeGraphics}, {u"pn2", u"c", kCodeListing},
        {u"pn2", u"m", kDimensions},   {u"pn2", u"r", kConstructionLines},
        {u"pn2", u"p", kPoints},       {u"pn2", u"l", kTitleBand},
        {u"pn2", u"i", kDocumentInfo}, {u"pn4", u"b", kAllBlack},
    };
    // The flags of the shipped pn1, pn2 and pn4 records, without kLoaded; each case stores the
    // opposite of its bit's shipped state.
    const int32_t seeded = kFitPage | kDrawing | kCodeGraphics | kCodeListing | kDimensions;
    ASSERT_EQ(db_.Open(file_.u16string().c_str(), u""), 1);
    for (const Case& c : cases) {
        const bool wasSet = (seeded & c.mask) != 0;
        ASSERT_EQ(db_.OpenSet(c.table), 1);
        // For example, pn2 field p is shipped false and kPoints is not in seeded, so true is
        // stored. The load must then give kLoaded | kWindowPrint | seeded | kPoints.
        ASSERT_EQ(db_.PutCollect(c.field, !wasSet), 1);
        ASSERT_EQ(db_.Update(), 1);
        // Bits that belong to the program survive the load.
        print_.flags = kWindowPrint;
        EXPECT_EQ(settings_.Load(db_, print_), 1);
        EXPECT_EQ(print_.flags, (kLoaded | kWindowPrint | seeded) ^ c.mask)
            << std::string(c.field, c.field + 1);
        // The shipped value is put back so the next case differs from the defaults in its own bit
        // only.
        ASSERT_EQ(db_.OpenSet(c.table), 1);
        ASSERT_EQ(db_.PutCollect(c.field, wasSet), 1);
        ASSERT_EQ(db_.Update(), 1);
    }
}

// The shipped record of each table: one field and its value.
struct TableDefault {
    const char16_t* table;
    const char16_t* field;
    double value;
    int bit;
};
// The values must stay in the order of the loaded array of the next test, which pairs loaded[k]
// with kDefaults[k].
const TableDefault kDefaults[] = {
    {u"st1", u"tg", 6, settings_tables::kSt1},  {u"st2", u"mr", 1000, settings_tables::kSt2},
    {u"st3", u"rm", 1, settings_tables::kSt3},  {u"pn1", u"h", 100, settings_tables::kPn1},
    {u"pn2", u"d", 1, settings_tables::kPn2},   {u"pn3", u"ll", 10, settings_tables::kPn3},
    {u"pn4", u"fs", 12, settings_tables::kPn4},
};

TEST_F(SysSettingsTest, MissingOrEmptiedTableGetsItsDefaultRecordBack) {
    // Both ways of losing a table are tried: deleting its one record and dropping the table.
    for (const bool dropped : {false, true}) {
        for (const TableDefault& broken : kDefaults) {
            // SetUp copies the shipped file again, so each table is broken on a fresh copy.
            SetUp();
            // Every other table holds a value of its own, which must survive.
            for (const TableDefault& other : kDefaults) {
                // Stores 0.0 where the default is 1 and 3.0 otherwise, so every value differs from
                // its default and a reset to defaults would show.
                Store(other.table, other.field, FieldValue(other.value == 1 ? 0.0 : 3.0));
            }
            if (dropped) {
                Drop(broken.table);
            } else {
                ASSERT_EQ(db_.Open(file_.u16string().c_str(), u""), 1);
                db_.OpenSet(broken.table);
                ASSERT_EQ(db_.Delete(1), 1);
                db_.Close();
            }
            // Record and print block are reset so no value from the previous pass can pass for a
            // loaded one.
            settings_ = CSysSettings();
            print_ = PRINTINFO();
            const std::string name(broken.table, broken.table + 3);
            EXPECT_EQ(OpenRecord(), 1) << name;
            // Even the broken table counts as loaded, since its default record was stored back.
            EXPECT_EQ(settings_.loadedTables, settings_tables::kAll) << name;
            const double loaded[] = {double(settings_.tg),
                                     settings_.mr,
                                     double(settings_.rm),
                                     print_.h,
                                     double((print_.flags & kDrawing) != 0),
                                     double(print_.ll),
                                     double(print_.fs)};
            for (size_t k = 0; k < std::size(kDefaults); ++k) {
                const TableDefault& t = kDefaults[k];
                // Only the broken table reads its shipped default. When pn3 is broken, ll reads 10
                // while st2's mr reads 3.
                const double expected = &t == &broken ? t.value : (t.value == 1 ? 0.0 : 3.0);
                EXPECT_EQ(loaded[k], expected) << name << " " << std::string(t.table, t.table + 3);
            }
            // The record is stored again, whole.
            ASSERT_EQ(db_.OpenSet(broken.table), 1) << name;
            EXPECT_EQ(db_.GetRecordCount(), 1);
            EXPECT_EQ(db_.GetCollect(broken.field).ToDouble(), broken.value) << name;
            db_.Close();
        }
    }
}

TEST_F(SysSettingsTest, ReadOnlyDatabaseWithEmptiedSt1NeverZeroesSt2) {
    // st2 gets a value of its own, 750, so a rewrite of st2 with defaults or zeros would show.
    Store(u"st2", u"mr", 750.0);
    ASSERT_EQ(db_.Open(file_.u16string().c_str(), u""), 1);
    db_.OpenSet(u"st1");
    ASSERT_EQ(db_.Delete(1), 1);
    db_.Close();
    // Made read-only after st1 is emptied, so st1's default record cannot be stored back.
    MakeReadOnly();

    // Open returns 0 because st1 could not be restored; the other six tables still load.
    EXPECT_EQ(OpenRecord(), 0);
    EXPECT_EQ(settings_.loadedTables, settings_tables::kAll & ~settings_tables::kSt1);
    // st1's values are the defaults, not zeros; st2 was read on its own.
    EXPECT_EQ(settings_.tg, 6);
    EXPECT_EQ(settings_.ms, 20);
    EXPECT_DOUBLE_EQ(settings_.cp, 0.02);
    EXPECT_DOUBLE_EQ(settings_.mr, 750.0);
    EXPECT_DOUBLE_EQ(settings_.mrf, 10000.0);
    EXPECT_DOUBLE_EQ(settings_.de, 6.0);
    EXPECT_EQ(print_.fs, 12);
    EXPECT_EQ(print_.flags & kLoaded, 0);

    // A table that was not loaded is never written; a read-only file refuses every store.
    EXPECT_EQ(settings_.SaveGeneral(db_), 0);
    EXPECT_EQ(settings_.SaveCodeSettings(db_), 0);
    EXPECT_EQ(SavePrintInfo(db_, print_, print_, print_pages::kAll, settings_.loadedTables), 0);
    db_.Close();
    // The write-version byte goes back to 2 once db_ is closed, so the next Open can store st1's
    // default record.
    MakeReadOnly(2);
    CSysSettings again;
    PRINTINFO print;
    // Now Open returns 1: st1 gets its default record back, tg 6, while st2's 750 stays.
    EXPECT_EQ(again.Open(db_, print, folder_.u16string(), file_.u16string()), 1);
    EXPECT_DOUBLE_EQ(again.mr, 750.0);
    EXPECT_EQ(again.tg, 6);
}

TEST_F(SysSettingsTest, UnloadedTablesAreNeverWritten) {
    ASSERT_EQ(OpenRecord(), 1);
    // The copy keeps the values settings_ loaded, so the changes below differ from them and would
    // be written if their tables counted as loaded.
    CSysSettings changed = settings_;
    changed.tg = 2;
    changed.mr = 1.0;
    changed.rm = 0;
    changed.loadedTables = 0;
    PRINTINFO print = print_;
    print.z = 9.0;
    print.ll = 4;
    EXPECT_EQ(changed.SaveGeneral(db_), 0);
    EXPECT_EQ(changed.SaveCodeSettings(db_), 0);
    EXPECT_EQ(changed.SaveQuickMenu(db_), 0);
    // Only pn3 counts as loaded. ll reaches pn3 while z in pn1 is skipped, and the skipped pages
    // make the result 0.
    EXPECT_EQ(SavePrintInfo(db_, print, print_, print_pages::kAll, settings_tables::kPn3), 0);
    CSysSettings loaded;
    PRINTINFO loadedPrint;
    // A fresh record reads the file back, showing which changes reached it.
    ASSERT_EQ(loaded.Load(db_, loadedPrint), 1);
    EXPECT_EQ(loaded.tg, 6);
    EXPECT_EQ(loaded.mr, 1000.0);
    EXPECT_EQ(loaded.rm, 1);
    EXPECT_EQ(loadedPrint.z, 1.0);
    EXPECT_EQ(loadedPrint.ll, 4);  // the one loaded page was written
}

TEST_F(SysSettingsTest, UnreadableDatabaseGivesTheDefaultRecords) {
    const fs::path notDatabase = folder_ / "text.mdb";
    // A file holding only text cannot be opened as a database.
    std::ofstream(notDatabase) << "Standard Jet DB";
    for (const fs::path& path : {notDatabase, folder_ / "missing.mdb"}) {
        settings_ = CSysSettings();
        // kLoaded is set first so the test shows that Open clears it.
        print_.flags = kLoaded;
        // The folder is given already ending with '/', and the record keeps it exactly so.
        EXPECT_EQ(settings_.Open(db_, print_, u"/opt/jq/", path.u16string()), 0);
        EXPECT_EQ(settings_.programFolder, u"/opt/jq/");
        // The record runs on the default values, never on zeros, and nothing is written.
        EXPECT_EQ(settings_.ms, 20);
        EXPECT_EQ(settings_.tg, 6);
        EXPECT_EQ(settings_.rm, 1);
        EXPECT_EQ(settings_.mnu, u"BCDAEAIFAGAH");
        EXPECT_DOUBLE_EQ(settings_.mr, 1000.0);
        EXPECT_DOUBLE_EQ(settings_.cp, 0.02);
        EXPECT_DOUBLE_EQ(settings_.dp, 0.001);
        EXPECT_EQ(settings_.loadedTables, 0);
        EXPECT_EQ(settings_.baseRatio, 1.0);
        EXPECT_EQ(settings_.showEndPoints + settings_.copyMode + settings_.showAxes, 3);
        EXPECT_EQ(settings_.codeLineOptions[2], 1);
        // The shipped default flags without kLoaded.
        EXPECT_EQ(print_.flags, kFitPage | kDrawing | kCodeGraphics | kCodeListing | kDimensions);
    }
}

TEST_F(SysSettingsTest, PrecisionsAreBroughtIntoTheirRanges) {
    struct Case {
        FieldValue stored;
        double cp;
        double dp;
    };
    const Case cases[] = {
        {0.0, 0.001, 0.001},   {-1.0, 0.001, 0.001},        {0.03, 0.03, 0.02}, {0.2, 0.05, 0.02},
        {0.005, 0.005, 0.005}, {FieldValue(), 0.02, 0.001},  // a field without a value reads as the
                                                             // default
    };
    for (const Case& c : cases) {
        // The same stored value goes into both precisions, so each case checks both ranges at
        // once.
        Store(u"st1", u"cp", c.stored);
        Store(u"st2", u"dp", c.stored);
        settings_ = CSysSettings();
        EXPECT_EQ(OpenRecord(), 1);
        EXPECT_DOUBLE_EQ(settings_.cp, c.cp);
        EXPECT_DOUBLE_EQ(settings_.dp, c.dp);
        // Open leaves db_ open; it is closed so the next Store opens the file afresh.
        db_.Close();
    }
}

TEST_F(SysSettingsTest, SaversStoreWhatTheNextStartLoads) {
    ASSERT_EQ(OpenRecord(), 1);
    // The copy keeps the values it loaded, against which each saver finds the changed fields.
    CSysSettings changed = settings_;
    changed.tg = 12;
    changed.ms = 5;
    changed.hd = 3;
    changed.cp = 0.004;
    changed.cd = 0;
    changed.rm1 = 1;
    changed.mr = 500.0;
    changed.mrf = 20.0;
    changed.dp = 0.002;
    changed.de = 9.1;
    changed.f = 1;
    changed.zeroField = 1;
    changed.tmp = 1;
    changed.od = u"N%04d ";
    changed.dir = u"/home/op/代码";
    changed.rm = 0;
    changed.mnu = u"JAB";
    PRINTINFO print = print_;
    print.flags = kLoaded | kAllBlack | kTitleBand | kFitWidth;
    print.z = 2.5;
    print.h = 80.0;
    print.ll = 1;
    print.rr = 2;
    print.tt = 3;
    print.bb = 4;
    print.lw = 3;
    print.fs = 9;
    EXPECT_EQ(changed.SaveGeneral(db_), 1);
    EXPECT_EQ(changed.SaveCodeSettings(db_), 1);
    EXPECT_EQ(changed.SaveQuickMenu(db_), 1);
    // Every page and every table is given, with print_ as the block the pages opened with.
    EXPECT_EQ(SavePrintInfo(db_, print, print_, print_pages::kAll, settings_tables::kAll), 1);

    CSysSettings loaded;
    PRINTINFO loadedPrint;
    ASSERT_EQ(loaded.Load(db_, loadedPrint), 1);
    EXPECT_EQ(loaded.tg, 12);
    EXPECT_EQ(loaded.ms, 5);
    EXPECT_EQ(loaded.hd, 3);
    EXPECT_DOUBLE_EQ(loaded.cp, 0.004);
    EXPECT_EQ(loaded.cd, 0);
    EXPECT_EQ(loaded.rm1, 1);
    EXPECT_DOUBLE_EQ(loaded.mr, 500.0);
    EXPECT_DOUBLE_EQ(loaded.mrf, 20.0);
    EXPECT_DOUBLE_EQ(loaded.dp, 0.002);
    EXPECT_DOUBLE_EQ(loaded.de, 9.1);
    EXPECT_EQ(loaded.f, 1);
    EXPECT_EQ(loaded.zeroField, 1);
    EXPECT_EQ(loaded.tmp, 1);
    EXPECT_EQ(loaded.od, u"N%04d ");
    EXPECT_EQ(loaded.dir, u"/home/op/代码");
    EXPECT_EQ(loaded.rm, 0);
    EXPECT_EQ(loaded.mnu, u"JAB");
    EXPECT_EQ(loadedPrint.flags, print.flags);
    EXPECT_EQ(loadedPrint.z, 2.5);
    EXPECT_EQ(loadedPrint.h, 80.0);
    // The four margins packed as digits: 1, 2, 3 and 4 give 1234.
    EXPECT_EQ(loadedPrint.ll * 1000 + loadedPrint.rr * 100 + loadedPrint.tt * 10 + loadedPrint.bb,
              1234);
    EXPECT_EQ(loadedPrint.lw, 3);
    EXPECT_EQ(loadedPrint.fs, 9);
}

TEST_F(SysSettingsTest, EmptyTextsKeepTheStoredOnes) {
    ASSERT_EQ(OpenRecord(), 1);
    CSysSettings changed = settings_;
    // Empty texts are not stored by the savers; rm still changes, so the two saves have something
    // to write.
    changed.od.clear();
    changed.mnu.clear();
    changed.dir.clear();
    changed.rm = 0;
    EXPECT_EQ(changed.SaveCodeSettings(db_), 1);
    EXPECT_EQ(changed.SaveQuickMenu(db_), 1);
    CSysSettings loaded;
    PRINTINFO print;
    ASSERT_EQ(loaded.Load(db_, print), 1);
    EXPECT_EQ(loaded.od, u"N%5d:");
    EXPECT_EQ(loaded.mnu, u"BCDAEAIFAGAH");
    EXPECT_EQ(loaded.rm, 0);
}

TEST_F(SysSettingsTest, PrintPagesAreWrittenInOrderUntilATableIsMissing) {
    ASSERT_EQ(OpenRecord(), 1);
    PRINTINFO print = print_;
    // z lies on the scale page, kPoints on the content page, ll on the margins page and lw on a
    // page not given. Only z and ll are written.
    print.z = 4.0;
    print.flags |= kPoints;
    print.ll = 7;
    print.lw = 5;
    EXPECT_EQ(SavePrintInfo(db_, print, print_, print_pages::kScale | print_pages::kMargins,
                            settings_tables::kAll),
              1);
    PRINTINFO loaded;
    ASSERT_EQ(CSysSettings().Load(db_, loaded), 1);
    EXPECT_EQ(loaded.z, 4.0);
    EXPECT_EQ(loaded.ll, 7);
    EXPECT_EQ(loaded.flags & kPoints, 0);  // the content page was not written
    EXPECT_EQ(loaded.lw, 1);

    // With pn2 dropped, the next save meets a table it cannot open.
    ASSERT_EQ(db_.DeleteTable(u"pn2"), 1);
    print.z = 8.0;
    print.ll = 9;
    // pn1 is written before the missing pn2 ends the writing with 0, so pn3 keeps the 7 of the
    // first save rather than 9.
    EXPECT_EQ(SavePrintInfo(db_, print, print_, print_pages::kAll, settings_tables::kAll), 0);
    ASSERT_EQ(db_.OpenSet(u"pn1"), 1);
    EXPECT_EQ(db_.GetCollect(u"z").ToDouble(), 8.0);
    ASSERT_EQ(db_.OpenSet(u"pn3"), 1);
    EXPECT_EQ(db_.GetCollect(u"ll").ToLong(), 7);
}

TEST_F(SysSettingsTest, OutOfRangeValuesAreRefusedNotCut) {
    ASSERT_EQ(OpenRecord(), 1);
    PRINTINFO print = print_;
    // 70000 does not fit in 16 bits; cut to them it would read back as 4464.
    print.fs = 70000;  // 16-bit field
    EXPECT_EQ(SavePrintInfo(db_, print, print_, print_pages::kOther, settings_tables::kAll), 0);
    PRINTINFO loaded;
    ASSERT_EQ(CSysSettings().Load(db_, loaded), 1);
    // The stored value keeps its default 12 instead.
    EXPECT_EQ(loaded.fs, 12);
}

// Two runs, each with the record it loaded at its start: a page's OK stores only what that run
// changed, so what the other stored meanwhile in the same table stays.
TEST_F(SysSettingsTest, EachRunStoresOnlyWhatItChanged) {
    ASSERT_EQ(OpenRecord(), 1);
    // Both copies start from the same loaded values, like two runs each remembering what they
    // read.
    CSysSettings a = settings_;
    CSysSettings b = settings_;
    a.tg = 12;
    a.mr = 500.0;
    a.mnu = u"JAB";
    EXPECT_EQ(a.SaveGeneral(db_), 1);
    EXPECT_EQ(a.SaveCodeSettings(db_), 1);
    EXPECT_EQ(a.SaveQuickMenu(db_), 1);
    // b changes other fields of the same three tables. Its remembered values are still the
    // original ones, so a's tg, mr and mnu are not written over.
    b.cd = b.cd ? 0 : 1;
    b.dp = 0.002;
    b.rm = b.rm ? 0 : 1;
    EXPECT_EQ(b.SaveGeneral(db_), 1);
    EXPECT_EQ(b.SaveCodeSettings(db_), 1);
    EXPECT_EQ(b.SaveQuickMenu(db_), 1);

    CSysSettings loaded;
    PRINTINFO loadedPrint;
    ASSERT_EQ(loaded.Load(db_, loadedPrint), 1);
    EXPECT_EQ(loaded.tg, 12);
    EXPECT_EQ(loaded.cd, b.cd);
    EXPECT_DOUBLE_EQ(loaded.mr, 500.0);
    EXPECT_DOUBLE_EQ(loaded.dp, 0.002);
    EXPECT_EQ(loaded.mnu, u"JAB");
    EXPECT_EQ(loaded.rm, b.rm);

    // The print pages alike, a value and a flag of each page.
    PRINTINFO printA = print_;
    PRINTINFO printB = print_;
    printA.z = 3.0;
    printA.flags ^= kPoints;
    printA.ll = 11;
    printA.lw = 4;
    EXPECT_EQ(SavePrintInfo(db_, printA, print_, print_pages::kAll, settings_tables::kAll), 1);
    printB.h = 70.0;
    printB.flags ^= kDrawing;
    printB.rr = 12;
    printB.fs = 10;
    printB.flags ^= kAllBlack;
    EXPECT_EQ(SavePrintInfo(db_, printB, print_, print_pages::kAll, settings_tables::kAll), 1);
    ASSERT_EQ(CSysSettings().Load(db_, loadedPrint), 1);
    EXPECT_EQ(loadedPrint.z, 3.0);
    EXPECT_EQ(loadedPrint.h, 70.0);
    // Each of the three bits was toggled by one of the two runs, so all three end toggled against
    // print_.
    EXPECT_EQ(loadedPrint.flags & (kPoints | kDrawing | kAllBlack),
              (print_.flags ^ (kPoints | kDrawing | kAllBlack)) & (kPoints | kDrawing | kAllBlack));
    EXPECT_EQ(loadedPrint.ll, 11);
    EXPECT_EQ(loadedPrint.rr, 12);
    EXPECT_EQ(loadedPrint.lw, 4);
    EXPECT_EQ(loadedPrint.fs, 10);
}

}  // namespace
}  // namespace jq
