/*
 * Tests the settings database class against SQLite files written with plain SQL. Each fixture test
 * opens a fresh settings.mdb in a per-process scratch folder, and a global environment removes
 * that folder after all tests. Names walks the people table through OpenSet, GetCollect and
 * MoveNext. RewriteNames stores a list over existing records with Edit, AddNew and Delete. Several
 * tests check their results through these walks. Two tests fork processes that write the same
 * file.
 */
#include "Tessik/ado_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using wedm::FieldValue;
namespace fs = std::filesystem;

namespace {

fs::path ScratchFolder() {
    // The process id keeps concurrent test runs apart. Within one run, every test shares this
    // folder.
    return fs::temp_directory_path() / ("tessik_test_" + std::to_string(getpid()));
}

fs::path ScratchFile(const std::string& name) {
    fs::create_directories(ScratchFolder());
    const fs::path file = ScratchFolder() / name;
    // Removes a file of that name left by an earlier test, so the caller starts with a path that
    // does not exist.
    fs::remove(file);
    return file;
}

class ScratchCleanup : public ::testing::Environment {
  public:
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(ScratchFolder(), ignored);
    }
};
// Registering during static initialisation makes gtest run TearDown once after all tests. gtest
// owns the environment object.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

// A database made with plain SQL, so the class is checked against what it did not write.
fs::path MakeDatabase(const std::string& name, const std::string& sql) {
    const fs::path file = ScratchFile(name);
    sqlite3* db = nullptr;
    // EXPECT rather than ASSERT, because ASSERT can only stand in a function returning void. A
    // failure is recorded and the path is still returned.
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return file;
}

// Column t holds at most five characters, and both texts compare without case. settings has one
// record, people has four in insertion order, and empty has none.
const char* const kSchema = R"(
CREATE TABLE settings (n INTEGER, s SMALLINT, b BYTE, flag BOOLEAN, x DOUBLE,
                       t TEXT(5) COLLATE NOCASE, memo LONGTEXT COLLATE NOCASE);
INSERT INTO settings VALUES (7, 3, 200, 1, 2.5, 'abc', NULL);
CREATE TABLE people (name TEXT(50) COLLATE NOCASE, age INTEGER);
INSERT INTO people VALUES ('Ann', 30), ('O''Neil', 41), ('Bob', 25), ('o''neil x', 50);
CREATE TABLE empty (name TEXT(50) COLLATE NOCASE, age INTEGER);
)";

class AdoDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = MakeDatabase("settings.mdb", kSchema);
        ASSERT_EQ(db_.Open(file_.u16string().c_str(), u""), 1);
    }
    void TearDown() override { db_.Close(); }

    // Returns the names in stored order, or none when OpenSet gives 0, which includes an empty
    // table. MoveNext returns 1 for the step onto the end, so the loop ends on the null name read
    // there.
    std::vector<std::u16string> Names() {
        std::vector<std::u16string> names;
        if (!db_.OpenSet(u"people")) {
            return names;
        }
        do {
            const FieldValue name = db_.GetCollect(u"name");
            if (name.IsNull()) {
                break;
            }
            names.push_back(name.ToText());
        } while (db_.MoveNext());
        db_.CloseSet();
        return names;
    }

    fs::path file_;
    CAdoDatabase db_;
};

TEST(AdoDatabaseOpen, RefusesWhatIsNotADatabaseAndFailsEveryMemberAfterwards) {
    const fs::path missing = ScratchFile("missing.mdb");
    const fs::path text = ScratchFile("text.mdb");
    // A plain text file, which must be refused as a database.
    std::ofstream(text) << "Standard Jet DB, or rather not a database at all";
    // A FIFO would block the first read for ever; a folder is no file at all.
    const fs::path fifo = ScratchFile("fifo.mdb");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = ScratchFile("folder.mdb");
    fs::create_directories(folder);
    CAdoDatabase db;
    for (const fs::path& path : {missing, text, fifo, folder}) {
        EXPECT_EQ(db.Open(path.u16string().c_str(), u""), 0) << path;
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(db.Open(nullptr, u""), 0);
    EXPECT_EQ(db.OpenSet(u"st1"), 0);
    EXPECT_EQ(db.OpenSet(u"st1", u"a", u"b"), 0);
    EXPECT_TRUE(db.GetCollect(u"tg").IsNull());
    EXPECT_EQ(db.GetCollectString(u"dir"), u"");
    EXPECT_EQ(db.PutCollect(u"tg", int32_t{1}), 0);
    EXPECT_EQ(db.AddNew(), 0);
    EXPECT_EQ(db.Update(), 0);
    EXPECT_EQ(db.Edit(), 0);
    EXPECT_EQ(db.Delete(1), 0);
    // The sum is 0 only if none of the four moves returns nonzero without a database.
    EXPECT_EQ(db.MoveFirst() + db.MoveLast() + db.MoveNext() + db.MovePrev(), 0);
    EXPECT_EQ(db.GetRecordCount(), 0);
    EXPECT_EQ(db.CreateTable(u"x"), 0);
    EXPECT_EQ(db.DeleteTable(u"x"), 0);
    EXPECT_EQ(db.CreateField(u"x", wedm::dao::dbLong, 0), 0);
    EXPECT_EQ(db.DeleteField(u"x"), 0);
    EXPECT_EQ(db.CloseSet(), 0);
    EXPECT_EQ(db.Close(), 1);
}

TEST_F(AdoDatabaseTest, SecondOpenKeepsTheFirstDatabase) {
    const fs::path other = MakeDatabase("other.mdb", "CREATE TABLE other (a INTEGER);");
    // The second Open returns 1 but keeps the first database, so the other file's table is not
    // found.
    EXPECT_EQ(db_.Open(other.u16string().c_str(), u""), 1);
    EXPECT_EQ(db_.OpenSet(u"other"), 0);
    EXPECT_EQ(db_.OpenSet(u"settings"), 1);
}

TEST_F(AdoDatabaseTest, ReadsEachFieldAsItsType) {
    // Table names match without regard to case, and so do field names (n and N below).
    ASSERT_EQ(db_.OpenSet(u"SETTINGS"), 1);
    struct Case {
        const char16_t* field;
        FieldValue expected;
    };
    // A field missing from the table reads as null, just like the null memo. Equality also
    // compares the kind, so 7 read back as a short would not equal int32_t{7}.
    const Case cases[] = {
        {u"n", int32_t{7}},   {u"N", int32_t{7}},      {u"s", int16_t{3}},
        {u"b", uint8_t{200}}, {u"flag", true},         {u"x", 2.5},
        {u"t", u"abc"},       {u"memo", FieldValue()}, {u"nothing", FieldValue()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db_.GetCollect(c.field), c.expected) << std::string(c.field, c.field + 1);
    }
    EXPECT_EQ(db_.GetCollectString(u"t"), u"abc");
    EXPECT_EQ(db_.GetCollectString(u"memo"), u"");
    // The double 2.5 comes back as its shortest decimal text.
    EXPECT_EQ(db_.GetCollectString(u"x"), u"2.5");
    EXPECT_EQ(db_.GetRecordCount(), 1);
}

TEST_F(AdoDatabaseTest, ConvertsToTheFieldTypeAndRefusesWhatDoesNotFit) {
    struct Case {
        const char16_t* field;
        FieldValue value;
        bool accepted;
        FieldValue stored;
    };
    // Each case writes one field and reads it back from a fresh set; a refused value must leave
    // the old one. For example, 32767 fits s but 32768 does not, 3.7 rounds to 4, and blanks
    // around " 12 " are allowed. "abcdef" overflows t's five characters while five Chinese
    // characters fit, so the limit counts characters.
    const Case cases[] = {
        {u"s", int32_t{32767}, true, int16_t{32767}},
        {u"s", int32_t{32768}, false, {}},
        {u"s", int32_t{-32769}, false, {}},
        {u"s", 3.7, true, int16_t{4}},
        {u"s", u" 12 ", true, int16_t{12}},
        {u"s", u"12a", false, {}},
        {u"b", int32_t{255}, true, uint8_t{255}},
        {u"b", int32_t{256}, false, {}},
        {u"b", int32_t{-1}, false, {}},
        {u"b", true, true, uint8_t{1}},
        {u"n", int32_t{70000}, true, int32_t{70000}},
        {u"n", 3.0e9, false, {}},
        {u"flag", uint8_t{255}, true, true},
        {u"flag", uint8_t{0}, true, false},
        {u"flag", u"No", true, false},
        {u"flag", u"maybe", false, {}},
        {u"x", u"0.125", true, 0.125},
        {u"x", int16_t{-3}, true, -3.0},
        {u"t", u"abcde", true, u"abcde"},
        {u"t", u"abcdef", false, {}},
        {u"t", u"信息设置项", true, u"信息设置项"},
        {u"t", 2.5, true, u"2.5"},
        {u"memo", FieldValue(), true, FieldValue()},
    };
    for (const Case& c : cases) {
        const std::string label(c.field, c.field + 1);
        // Reopening puts the one record back into edit mode before each write.
        ASSERT_EQ(db_.OpenSet(u"settings"), 1);
        const FieldValue before = db_.GetCollect(c.field);
        EXPECT_EQ(db_.PutCollect(c.field, c.value), c.accepted ? 1 : 0) << label;
        // Update still returns 1 after PutCollect refused the value.
        EXPECT_EQ(db_.Update(), 1);
        ASSERT_EQ(db_.OpenSet(u"settings"), 1);
        EXPECT_EQ(db_.GetCollect(c.field), c.accepted ? c.stored : before) << label;
    }
}

TEST_F(AdoDatabaseTest, RewritesTheOneRecordInPlace) {
    ASSERT_EQ(db_.OpenSet(u"settings"), 1);
    EXPECT_EQ(db_.PutCollect(u"n", int32_t{11}), 1);
    EXPECT_EQ(db_.PutCollect(u"t", u"xy"), 1);
    // Before Update, GetCollect reads the value being edited.
    EXPECT_EQ(db_.GetCollect(u"n"), FieldValue(int32_t{11}));  // the edited value
    EXPECT_EQ(db_.Update(), 1);
    // After Update the record has left edit mode, so PutCollect is refused until Edit or a new
    // OpenSet.
    EXPECT_EQ(db_.PutCollect(u"n", int32_t{12}), 0);  // no longer in edit mode
    EXPECT_EQ(db_.CloseSet(), 1);
    ASSERT_EQ(db_.OpenSet(u"settings"), 1);
    EXPECT_EQ(db_.GetRecordCount(), 1);
    EXPECT_EQ(db_.GetCollect(u"n"), FieldValue(int32_t{11}));
    EXPECT_EQ(db_.GetCollectString(u"t"), u"xy");
}

TEST_F(AdoDatabaseTest, MissingTableOpensNothing) {
    // A missing table leaves no set and no table definition open, so AddNew, GetCollect and
    // CreateField all fail afterwards.
    EXPECT_EQ(db_.OpenSet(u"st9"), 0);
    EXPECT_EQ(db_.AddNew(), 0);
    EXPECT_TRUE(db_.GetCollect(u"name").IsNull());
    EXPECT_EQ(db_.CreateField(u"f", wedm::dao::dbLong, 0), 0);
}

TEST_F(AdoDatabaseTest, EmptyTableStillTakesItsFirstRecord) {
    // The 0 is not a failed open: AddNew below works on the set it left open.
    EXPECT_EQ(db_.OpenSet(u"empty"), 0);
    EXPECT_EQ(db_.GetRecordCount(), 0);
    EXPECT_EQ(db_.MoveNext(), 0);
    EXPECT_EQ(db_.AddNew(), 1);
    EXPECT_EQ(db_.PutCollect(u"name", u"first"), 1);
    EXPECT_EQ(db_.PutCollect(u"age", int32_t{1}), 1);
    EXPECT_EQ(db_.Update(), 1);
    EXPECT_EQ(db_.CloseSet(), 1);
    ASSERT_EQ(db_.OpenSet(u"empty"), 1);
    EXPECT_EQ(db_.GetCollectString(u"name"), u"first");
    EXPECT_EQ(db_.GetRecordCount(), 1);
}

TEST_F(AdoDatabaseTest, WalksRecordsInStoredOrderAndStopsPastTheEnd) {
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"O'Neil", u"Bob", u"o'neil x"}));
    ASSERT_EQ(db_.OpenSet(u"people"), 1);
    EXPECT_EQ(db_.GetRecordCount(), 4);
    EXPECT_EQ(db_.MoveLast(), 1);
    // At the end, fields read as null and texts as empty.
    EXPECT_EQ(db_.MoveNext(), 1);  // onto the end
    EXPECT_EQ(db_.MoveNext(), 0);
    EXPECT_TRUE(db_.GetCollect(u"name").IsNull());
    EXPECT_EQ(db_.GetCollectString(u"name"), u"");
    // From past the end, MovePrev lands on the last record again.
    EXPECT_EQ(db_.MovePrev(), 1);
    EXPECT_EQ(db_.GetCollectString(u"name"), u"o'neil x");
    EXPECT_EQ(db_.MoveFirst(), 1);
    EXPECT_EQ(db_.MovePrev(), 1);  // before the first
    EXPECT_EQ(db_.MovePrev(), 0);
    EXPECT_TRUE(db_.GetCollect(u"age").IsNull());
}

TEST_F(AdoDatabaseTest, FindsTheRecordByValueWithBoundParameters) {
    struct Case {
        const char16_t* value;
        const char16_t* field;
        int result;
        int32_t age;
    };
    // Every found case must give exactly one record. 'forty' against the integer age matches
    // nothing. Every miss must leave no set open, which the failing AddNew shows.
    const Case cases[] = {
        {u"Bob", u"name", 1, 25},
        {u"bOB", u"NAME", 1, 25},     // texts compare without case
        {u"O'Neil", u"name", 1, 41},  // a quote matches exactly its record
        {u"o'neil x", u"name", 1, 50},
        {u"Carl", u"name", 0, 0},
        {u"x' OR '1'='1", u"name", 0, 0},  // stays a value
        {u"41", u"age", 1, 41},
        {u"forty", u"age", 0, 0},
        {u"Bob", u"name = name --", 0, 0},  // names are checked, never pasted
        {u"Bob", u"nobody", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db_.OpenSet(u"people", c.value, c.field), c.result)
            << std::string(c.value, c.value + 3);
        if (c.result) {
            EXPECT_EQ(db_.GetRecordCount(), 1);
            EXPECT_EQ(db_.GetCollect(u"age").ToLong(), c.age);
        } else {
            EXPECT_EQ(db_.AddNew(), 0) << "no set stays open";
        }
    }
    // A table name with a statement appended is refused, and the people table must still answer
    // afterwards.
    EXPECT_EQ(db_.OpenSet(u"people; DROP TABLE people", u"Bob", u"name"), 0);
    EXPECT_EQ(db_.OpenSet(u"people", u"Bob", u"name"), 1);
}

TEST_F(AdoDatabaseTest, FoundRecordIsEditedAndDeleted) {
    ASSERT_EQ(db_.OpenSet(u"people", u"O'Neil", u"name"), 1);
    EXPECT_EQ(db_.PutCollect(u"age", int32_t{42}), 1);
    EXPECT_EQ(db_.Update(), 1);
    ASSERT_EQ(db_.OpenSet(u"people", u"o'neil", u"name"), 1);
    EXPECT_EQ(db_.GetCollect(u"age"), FieldValue(int32_t{42}));
    // Delete(0) removes the current record and leaves no current record, so fields read as null
    // and a second Delete fails.
    EXPECT_EQ(db_.Delete(0), 1);
    EXPECT_TRUE(db_.GetCollect(u"age").IsNull());
    EXPECT_EQ(db_.Delete(0), 0);
    EXPECT_EQ(db_.CloseSet(), 1);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"Bob", u"o'neil x"}));
    ASSERT_EQ(db_.OpenSet(u"people"), 1);
    EXPECT_EQ(db_.MoveLast(), 1);
    EXPECT_EQ(db_.Delete(1), 1);  // the first record, wherever the set stands
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Bob", u"o'neil x"}));
}

// A list stored over a table's records in order: records rewritten, added when the list is
// longer, deleted beyond its last entry.
void RewriteNames(CAdoDatabase& db, const std::vector<std::u16string>& names) {
    // open is 0 for an empty table, and then every name goes through AddNew.
    int open = db.OpenSet(u"people");
    for (const std::u16string& name : names) {
        // A null name means the walk has stepped onto the end, so the rest of the list is
        // appended.
        if (open && !db.GetCollect(u"name").IsNull()) {
            // Update left edit mode, so each later record must be put back into it before
            // PutCollect.
            ASSERT_EQ(db.Edit(), 1);
            ASSERT_EQ(db.PutCollect(u"name", name.c_str()), 1);
            ASSERT_EQ(db.Update(), 1);
            // Update leaves the current record where it was, so MoveNext reaches the next stored
            // record.
            db.MoveNext();
        } else {
            ASSERT_EQ(db.AddNew(), 1);
            ASSERT_EQ(db.PutCollect(u"name", name.c_str()), 1);
            ASSERT_EQ(db.Update(), 1);
        }
    }
    // Deletes every record after the last one rewritten. Delete(0) removes the current record and
    // MoveNext brings the next into place, until Delete fails with no record left. After
    // appending, the set is already at the end, so nothing is deleted.
    while (db.Delete(0)) {
        db.MoveNext();
    }
    db.CloseSet();
}

TEST_F(AdoDatabaseTest, RewritesATableAsAList) {
    // The lists grow, shrink, empty the table and grow again from empty. This reaches rewriting,
    // appending, trailing deletes and a first AddNew on an empty table.
    const std::vector<std::vector<std::u16string>> lists = {
        {u"a", u"b"}, {u"c", u"d", u"e", u"f", u"g", u"h"}, {u"i"}, {}, {u"j", u"k"},
    };
    for (const auto& list : lists) {
        RewriteNames(db_, list);
        EXPECT_EQ(Names(), list);
    }
}

TEST_F(AdoDatabaseTest, InstancesShareOneRecordSet) {
    CAdoDatabase other;
    ASSERT_EQ(db_.OpenSet(u"settings"), 1);
    // Opening through the other instance replaces db_'s set, so db_ now reads the people record,
    // which has no field n.
    ASSERT_EQ(other.OpenSet(u"people"), 1);
    EXPECT_TRUE(db_.GetCollect(u"n").IsNull());
    EXPECT_EQ(db_.GetCollectString(u"name"), u"Ann");
    // CloseSet through either instance closes the shared set.
    EXPECT_EQ(other.CloseSet(), 1);
    EXPECT_TRUE(db_.GetCollect(u"name").IsNull());
    CAdoDatabase copy;
    // Assignment copies nothing, and the copy still works on the shared connection.
    copy = db_;
    EXPECT_EQ(copy.OpenSet(u"settings"), 1);
}

TEST_F(AdoDatabaseTest, CreatesAndDeletesTablesAndFields) {
    using namespace wedm::dao;
    // An existing table, a name with '.', and the reserved sqlite_ prefix are all refused.
    EXPECT_EQ(db_.CreateTable(u"people"), 0);
    EXPECT_EQ(db_.CreateTable(u"bad.name"), 0);
    EXPECT_EQ(db_.CreateTable(u"sqlite_master"), 0);
    // Non-ASCII characters, a blank and double quotes are all allowed in a name.
    ASSERT_EQ(db_.CreateTable(u"新表 \"q\""), 1);
    struct Field {
        const char16_t* name;
        short type;
        long size;
        int result;
    };
    // Type 8 has no wedm::dao constant and is refused. COUNT repeats count when case is ignored,
    // and brackets are not allowed. label holds at most four characters.
    const Field fields[] = {
        {u"label", dbText, 4, 1}, {u"count", dbInteger, 0, 1}, {u"on", dbBoolean, 0, 1},
        {u"big", dbLong, 0, 1},   {u"ratio", dbDouble, 0, 1},  {u"note", dbMemo, 0, 1},
        {u"b", dbByte, 0, 1},     {u"when", 8, 0, 0},          {u"COUNT", dbLong, 0, 0},
        {u"[x]", dbLong, 0, 0},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(db_.CreateField(f.name, f.type, f.size), f.result)
            << std::string(f.name, f.name + 2);
    }
    // Once deleted, the field is gone, so the second DeleteField fails.
    EXPECT_EQ(db_.DeleteField(u"note"), 1);
    EXPECT_EQ(db_.DeleteField(u"note"), 0);
    // Returns 1 because the table definition was still open.
    EXPECT_EQ(db_.CloseSet(), 1);

    // The new table has no records, hence 0, but the set is open for AddNew.
    EXPECT_EQ(db_.OpenSet(u"新表 \"q\""), 0);
    EXPECT_EQ(db_.AddNew(), 1);
    // Five characters overflow label's size of 4. 40000 overflows the 16-bit count but fits the
    // 32-bit big. note was deleted, so writing it fails.
    EXPECT_EQ(db_.PutCollect(u"label", u"12345"), 0);
    EXPECT_EQ(db_.PutCollect(u"label", u"1234"), 1);
    EXPECT_EQ(db_.PutCollect(u"count", int32_t{40000}), 0);
    EXPECT_EQ(db_.PutCollect(u"big", int32_t{40000}), 1);
    EXPECT_EQ(db_.PutCollect(u"on", true), 1);
    EXPECT_EQ(db_.PutCollect(u"note", u"x"), 0);
    EXPECT_EQ(db_.Update(), 1);
    ASSERT_EQ(db_.OpenSet(u"新表 \"q\"", u"1234", u"label"), 1);
    EXPECT_EQ(db_.GetCollect(u"big"), FieldValue(int32_t{40000}));
    EXPECT_EQ(db_.GetCollect(u"on"), FieldValue(true));

    EXPECT_EQ(db_.DeleteTable(u"新表 \"q\""), 1);
    EXPECT_EQ(db_.OpenSet(u"新表 \"q\""), 0);
    EXPECT_EQ(db_.DeleteTable(u"新表 \"q\""), 0);
}

// Each process appends records and rewrites the shared one while the other does the same.
int WriteFromProcess(const fs::path& file, const char16_t* who, int count) {
    CAdoDatabase db;
    if (!db.Open(file.u16string().c_str(), u"")) {
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        // The result is ignored because an empty table gives 0 with the set still open; AddNew is
        // what must succeed.
        db.OpenSet(u"empty");  // 0 while the table is still empty
        if (!db.AddNew() || !db.PutCollect(u"name", who) || !db.PutCollect(u"age", int32_t{i}) ||
            !db.Update()) {
            return 3;
        }
        if (!db.OpenSet(u"settings") || !db.PutCollect(u"t", who) || !db.Update()) {
            return 4;
        }
    }
    db.Close();
    return 0;
}

TEST_F(AdoDatabaseTest, TwoProcessesWriteAndReadTheSameFile) {
    db_.Close();  // a connection never crosses a fork
    constexpr int kCount = 60;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit ends the child without running the fixture's TearDown or any further test code.
        _exit(WriteFromProcess(file_, u"kid", kCount));
    }
    // Both processes write at once, and every round of each must succeed.
    EXPECT_EQ(WriteFromProcess(file_, u"mom", kCount), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    ASSERT_EQ(db_.Open(file_.u16string().c_str(), u""), 1);
    ASSERT_EQ(db_.OpenSet(u"empty"), 1);
    // Each process appended 60 records, 120 in all. Looking up 'KID' without case finds the
    // child's 60.
    EXPECT_EQ(db_.GetRecordCount(), 2 * kCount);
    EXPECT_EQ(db_.OpenSet(u"empty", u"KID", u"name"), 1);
    EXPECT_EQ(db_.GetRecordCount(), kCount);
    ASSERT_EQ(db_.OpenSet(u"settings"), 1);
    const std::u16string last = db_.GetCollectString(u"t");
    // Whichever process wrote last leaves its name in t, so either is accepted.
    EXPECT_TRUE(last == u"kid" || last == u"mom");

    // What one process stores, the other reads at its next look.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The inherited connection is left alone; _exit skips its destructor.
        sqlite3* other = nullptr;
        // This child changes n through its own SQLite connection, outside the class.
        const bool ok = sqlite3_open(file_.c_str(), &other) == SQLITE_OK &&
                        sqlite3_exec(other, "UPDATE settings SET n = 99", nullptr, nullptr,
                                     nullptr) == SQLITE_OK;
        sqlite3_close(other);
        _exit(ok ? 0 : 1);
    }
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The set was opened before the write and not reopened, yet GetCollect must return the new 99.
    EXPECT_EQ(db_.GetCollect(u"n"), FieldValue(int32_t{99}));
}

}  // namespace
