/*
 * Loads and saves the settings record from seven settings tables (st1 to st3, pn1 to pn4) and
 * restores tables that are missing. Load reads each table through a TableReader, which gives a
 * missing or empty table its default record and falls back to the default value for each null
 * field. A table read from the database sets its bit in loadedTables, and the values it held are
 * kept in stored_. Each Save method writes only to a table that loaded, puts only the fields that
 * differ from stored_, and updates stored_ after a successful Update. SavePrintInfo does the same
 * for the print pages, comparing against a `before` copy.
 */
#include "JQ/settings/sys_settings.h"

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "Tessik/ado_database.h"

namespace jq {

namespace {

using wedm::FieldValue;

// Pairs a boolean field with the bit it sets or clears in PRINTINFO.flags. The three arrays below
// split the flags by the table that holds them: pn1, pn2 and pn4.
struct FlagField {
    const char16_t* field;
    int32_t mask;
};

constexpr FlagField kScaleFlags[] = {
    {u"sh", print_flags::kFixedHeight},
    {u"a", print_flags::kFitWidth},
    {u"f", print_flags::kFitPage},
};
constexpr FlagField kContentFlags[] = {
    {u"d", print_flags::kDrawing},           {u"t", print_flags::kCodeGraphics},
    {u"c", print_flags::kCodeListing},       {u"m", print_flags::kDimensions},
    {u"r", print_flags::kConstructionLines}, {u"p", print_flags::kPoints},
    {u"l", print_flags::kTitleBand},         {u"i", print_flags::kDocumentInfo},
};
constexpr FlagField kOtherFlags[] = {{u"b", print_flags::kAllBlack}};

// Each settings table with its fields and the record the shipped database holds, which a
// missing or emptied table gets back.
struct DefaultField {
    const char16_t* name;
    short type;
    long size;
    // Written when the table is restored, and returned by TableReader::Get when the stored field
    // is null.
    FieldValue value;
};
struct DefaultTable {
    const char16_t* name;
    int bit;  // settings_tables bit
    std::vector<DefaultField> fields;
};

// Built once, on the first call. Load reads these tables by index 0 to 6, so the order here
// decides which reading lambda gets which table.
const std::vector<DefaultTable>& DefaultTables() {
    using namespace wedm::dao;
    constexpr bool kOn = true;
    constexpr bool kOff = false;
    static const std::vector<DefaultTable> tables = {
        {u"st1",
         settings_tables::kSt1,
         {{u"tg", dbLong, 0, int32_t{6}},
          {u"ms", dbLong, 0, int32_t{20}},
          {u"hd", dbLong, 0, int32_t{0}},
          {u"cp", dbDouble, 0, 0.02},
          {u"cd", dbBoolean, 0, kOn},
          {u"rm1", dbBoolean, 0, kOff},
          {u"au", dbBoolean, 0, kOff}}},
        {u"st2",
         settings_tables::kSt2,
         {{u"dir", dbText, 255, u""},
          {u"mr", dbDouble, 0, 1000.0},
          {u"mrf", dbDouble, 0, 10000.0},
          {u"dp", dbDouble, 0, 0.001},
          {u"de", dbDouble, 0, 6.0},
          {u"f", dbLong, 0, int32_t{0}},
          {u"od", dbText, 50, u"N%5d:"},
          {u"0", dbBoolean, 0, kOff},
          {u"p", dbBoolean, 0, kOff},
          {u"tmp", dbBoolean, 0, kOff}}},
        {u"st3",
         settings_tables::kSt3,
         {{u"rm", dbBoolean, 0, kOn}, {u"mnu", dbText, 255, u"BCDAEAIFAGAH"}}},
        {u"pn1",
         settings_tables::kPn1,
         {{u"z", dbDouble, 0, 1.0},
          {u"h", dbDouble, 0, 100.0},
          {u"sh", dbBoolean, 0, kOff},
          {u"a", dbBoolean, 0, kOff},
          {u"f", dbBoolean, 0, kOn}}},
        {u"pn2",
         settings_tables::kPn2,
         {{u"d", dbBoolean, 0, kOn},
          {u"t", dbBoolean, 0, kOn},
          {u"c", dbBoolean, 0, kOn},
          {u"m", dbBoolean, 0, kOn},
          {u"r", dbBoolean, 0, kOff},
          {u"p", dbBoolean, 0, kOff},
          {u"l", dbBoolean, 0, kOff},
          {u"i", dbBoolean, 0, kOff}}},
        {u"pn3",
         settings_tables::kPn3,
         {{u"ll", dbLong, 0, int32_t{10}},
          {u"rr", dbLong, 0, int32_t{10}},
          {u"tt", dbLong, 0, int32_t{10}},
          {u"bb", dbLong, 0, int32_t{10}}}},
        {u"pn4",
         settings_tables::kPn4,
         {{u"lw", dbInteger, 0, int16_t{1}},
          {u"fs", dbInteger, 0, int16_t{12}},
          {u"b", dbBoolean, 0, kOff}}},
    };
    return tables;
}

// The tables of info.mdb that the record does not read, with the records the shipped
// database holds: a database that lost them (an emptied file) gets them back whole.
struct ShippedField {
    const char16_t* name;
    short type;
    long size;
};
struct ShippedTable {
    const char16_t* name;
    std::vector<ShippedField> fields;
    std::vector<std::vector<FieldValue>> records;
};

// Built once, on the first call. Each record lists its values in the order of the table's fields,
// because RestoreOtherTables pairs record[i] with fields[i].
const std::vector<ShippedTable>& OtherTables() {
    using namespace wedm::dao;
    constexpr bool kOn = true;
    constexpr bool kOff = false;
    // Wraps the value as uint8_t, so the values given to the dbByte fields are byte-sized.
    const auto byte = [](int v) { return FieldValue(static_cast<uint8_t>(v)); };
    // A vostel record: the name, two empty texts, type, date, three zero bytes and answer make
    // nine values. The twelve numbers then fill the twelve long fields, so the record has 21
    // values for the 21 fields.
    const auto preset = [&](const char16_t* name, int type, int date, int answer,
                            std::initializer_list<int32_t> numbers) {
        std::vector<FieldValue> record = {name,    u"",     u"",     byte(type),  byte(date),
                                          byte(0), byte(0), byte(0), byte(answer)};
        record.insert(record.end(), numbers.begin(), numbers.end());
        return record;
    };
    static const std::vector<ShippedTable> tables = {
        {u"iso",
         {{u"cm", dbByte, 0},
          {u"nw", dbBoolean, 0},
          {u"inc", dbBoolean, 0},
          {u"fl", dbBoolean, 0},
          {u"sl", dbText, 50},
          {u"g1", dbText, 50},
          {u"g2", dbText, 50},
          {u"g3", dbText, 50},
          {u"ps", dbText, 50},
          {u"ed", dbText, 50},
          {u"rf", dbText, 50},
          {u"dh", dbText, 50},
          {u"m1", dbText, 50},
          {u"m2", dbText, 50},
          {u"jl", dbText, 50}},
         {{byte(0), kOff, kOff, kOn, u"G92 X%lf Y%lf", u"G01 X%lf Y%lf", u"G02 X%lf Y%lf I%lf J%lf",
           u"G03 X%lf Y%lf I%lf J%lf", u"M00", u"M02", u"(R%d)", u"(%04d-%02d-%02d %02d:%02d:%02d)",
           u"", u"", u"G00"}}},
        {u"tool",
         {{u"n", dbText, 255}, {u"c", dbMemo, 0}, {u"p", dbMemo, 0}, {u"d", dbMemo, 0}},
         {}},
        {u"vostel",
         {{u"name", dbText, 50},   {u"pause2", dbText, 19}, {u"stop2", dbText, 19},
          {u"type", dbByte, 0},    {u"date", dbByte, 0},    {u"0", dbByte, 0},
          {u"true", dbByte, 0},    {u"mode", dbByte, 0},    {u"answer", dbByte, 0},
          {u"line", dbLong, 0},    {u"pause", dbLong, 0},   {u"stop", dbLong, 0},
          {u"fill", dbLong, 0},    {u"count", dbLong, 0},   {u"width", dbLong, 0},
          {u"space", dbLong, 0},   {u"an", dbLong, 0},      {u"cn", dbLong, 0},
          {u"timeout", dbLong, 0}, {u"idle", dbLong, 0},    {u"d", dbLong, 0}},
         {preset(u"标准应答(慢)", 0, 1, 1, {64, 0, 0, 0, 0, 0, 0, 100, 100, 100, 0, 0}),
          preset(u"标准同步", 1, 1, 0, {32, 0, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0}),
          preset(u"串口通讯", 2, 2, 0, {8, 0, 0, 3, 0, 0, 0, 0, 0, 9600, 0, 0})}},
    };
    return tables;
}

// Creates a table that is missing, with its fields; false when it cannot be made. Left open
// as the current definition.
template <class Fields>
bool CreateMissingTable(CAdoDatabase& db, const char16_t* name, const Fields& fields) {
    // Returns false at the first field that is refused, leaving the table with the fields made so
    // far.
    if (!db.CreateTable(name)) {
        return false;
    }
    for (const auto& field : fields) {
        if (!db.CreateField(field.name, field.type, field.size)) {
            return false;
        }
    }
    return true;
}

// Gives each of the other tables that is missing (not merely empty: a tool table may well be)
// its fields and shipped records.
void RestoreOtherTables(CAdoDatabase& db) {
    for (const ShippedTable& table : OtherTables()) {
        // A table whose set opens is left alone, whatever it holds. A table counts as missing only
        // when both the open and the added record fail.
        if (db.OpenSet(table.name) || db.AddNew()) {  // there, with or without records
            continue;
        }
        if (!CreateMissingTable(db, table.name, table.fields)) {
            continue;
        }
        db.OpenSet(table.name);
        // Records are added in order. The first refused add, put or Update stops that table's
        // remaining records and keeps the records already stored.
        for (const std::vector<FieldValue>& record : table.records) {
            bool ok = db.AddNew() != 0;
            for (size_t i = 0; ok && i < record.size(); ++i) {
                ok = db.PutCollect(table.fields[i].name, record[i]) != 0;
            }
            if (!ok || !db.Update()) {
                break;
            }
        }
    }
    // Closes the set last opened by the loop.
    db.CloseSet();
}

// Gives a missing or empty table its default record again; true when it was stored.
bool RestoreTable(CAdoDatabase& db, const DefaultTable& table) {
    if (!db.AddNew()) {  // no set open: the table is missing
        if (!CreateMissingTable(db, table.name, table.fields)) {
            return false;
        }
        if (db.OpenSet(table.name) || !db.AddNew()) {
            return false;
        }
    }
    // The put comes before `&& ok`, so every field is still attempted after one is refused.
    bool ok = true;
    for (const DefaultField& field : table.fields) {
        ok = db.PutCollect(field.name, field.value) && ok;
    }
    return ok && db.Update();
}

// The values of one table: from the database when its record could be opened (or given back),
// otherwise, and for a field that holds no value, the default record's.
class TableReader {
  public:
    // A set that does not open is restored first and then opened again. Only a set that opens,
    // directly or after the restore, makes the reader use database values.
    TableReader(CAdoDatabase& db, const DefaultTable& table)
        : db_(db),
          table_(table),
          fromDatabase_(db.OpenSet(table.name) ||
                        (RestoreTable(db, table) && db.OpenSet(table.name))) {}

    bool FromDatabase() const { return fromDatabase_; }

    // The stored value is returned unless it is null. Otherwise the default is looked up by name,
    // and a name that is not in the table gives an empty FieldValue. For example, a null "mr" in
    // st2 reads as 1000.0.
    FieldValue Get(const char16_t* field) const {
        if (fromDatabase_) {
            FieldValue value = db_.GetCollect(field);
            if (!value.IsNull()) {
                return value;
            }
        }
        for (const DefaultField& f : table_.fields) {
            if (std::u16string_view(f.name) == field) {
                return f.value;
            }
        }
        return {};
    }
    int32_t Long(const char16_t* field) const { return Get(field).ToLong(); }
    double Double(const char16_t* field) const { return Get(field).ToDouble(); }
    // Any true value becomes 1 and anything else becomes 0.
    int32_t Flag(const char16_t* field) const { return Get(field).ToBool() ? 1 : 0; }
    std::u16string Text(const char16_t* field) const { return Get(field).ToText(); }

    template <size_t N>
    void Flags(const FlagField (&fields)[N], int32_t& flags) const {
        for (const FlagField& f : fields) {
            flags = Flag(f.field) ? (flags | f.mask) : (flags & ~f.mask);
        }
    }

  private:
    CAdoDatabase& db_;
    const DefaultTable& table_;
    bool fromDatabase_;
};

// Puts the flags that differ from `before`.
template <size_t N>
bool PutFlags(CAdoDatabase& db, const FlagField (&fields)[N], int32_t flags, int32_t before) {
    bool ok = true;
    for (const FlagField& f : fields) {
        // The XOR leaves only the bits that changed since `before`. A set bit is stored as 255 and
        // a cleared bit as 0.
        if ((flags ^ before) & f.mask) {
            ok = db.PutCollect(f.field, uint8_t((flags & f.mask) ? 255 : 0)) && ok;
        }
    }
    return ok;
}

// Turns any nonzero flag into 1, so values such as 1 and -1 are stored alike and compare alike.
uint8_t Byte(int32_t flag) {
    return flag ? 1 : 0;
}

struct Change {
    const char16_t* field;
    FieldValue value;
    FieldValue before;
};

bool Same(const FieldValue& a, const FieldValue& b) {
    if (a.IsText() || b.IsText()) {
        return a.IsText() && b.IsText() && a.ToText() == b.ToText();
    }
    return a.IsNull() == b.IsNull() && a.ToDouble() == b.ToDouble();
}

// Puts the values that differ from those before, every one even after a refusal, so one bad
// value costs only its own field.
bool PutDiffering(CAdoDatabase& db, std::initializer_list<Change> changes) {
    bool ok = true;
    for (const Change& c : changes) {
        if (!Same(c.value, c.before)) {
            ok = db.PutCollect(c.field, c.value) && ok;
        }
    }
    return ok;
}

// Stores the record in edit mode and closes the set; ok carries the puts' results.
int Finish(CAdoDatabase& db, bool ok) {
    // Update runs even when a put failed, so the fields that were accepted are still stored. The
    // set is closed whichever way it went.
    const int updated = db.Update();
    db.CloseSet();
    return ok && updated ? 1 : 0;
}

// A precision outside its range, or no number at all, is brought to the nearest end.
double Clamp(double value, double low, double high) {
    // NaN fails value >= low and so becomes low, as does any value below low; a value above high
    // becomes high.
    if (!(value >= low)) {
        return low;
    }
    return value > high ? high : value;
}

}  // namespace

// A field that has no entry in stored_ is always put. This covers a table that was not remembered,
// or od or dir joining the list once they are no longer empty.
bool CSysSettings::PutChanged(CAdoDatabase& db, const std::vector<Field>& fields) const {
    bool ok = true;
    for (const auto& [field, value] : fields) {
        const auto stored = stored_.find(field);
        if (stored == stored_.end() || !Same(stored->second, value)) {
            ok = db.PutCollect(field, value) && ok;
        }
    }
    return ok;
}

// stored_ changes only after the update has succeeded. After a failed save it still holds the old
// values, so the next save puts the same fields again.
int CSysSettings::StoreChanged(CAdoDatabase& db, const std::vector<Field>& fields) {
    if (!Finish(db, PutChanged(db, fields))) {
        return 0;
    }
    Remember(fields);
    return 1;
}

void CSysSettings::Remember(const std::vector<Field>& fields) {
    for (const auto& [field, value] : fields) {
        stored_[field] = value;
    }
}

// cd, rm1 and au go through Byte, so they compare with the stored values as 0 or 1.
std::vector<CSysSettings::Field> CSysSettings::GeneralFields() const {
    return {{u"tg", tg},       {u"ms", ms},         {u"hd", hd},      {u"cp", cp},
            {u"cd", Byte(cd)}, {u"rm1", Byte(rm1)}, {u"au", Byte(au)}};
}

// od and dir are listed only when not empty, so an empty value is never written over the stored
// text.
std::vector<CSysSettings::Field> CSysSettings::CodeFields() const {
    std::vector<Field> fields = {{u"mr", mr},        {u"mrf", mrf}, {u"dp", dp},
                                 {u"de", de},        {u"f", f},     {u"0", Byte(zeroField)},
                                 {u"tmp", Byte(tmp)}};
    if (!od.empty()) {
        fields.push_back({u"od", od});
    }
    if (!dir.empty()) {
        fields.push_back({u"dir", dir});
    }
    return fields;
}

std::vector<CSysSettings::Field> CSysSettings::QuickMenuFields() const {
    std::vector<Field> fields = {{u"rm", Byte(rm)}};
    if (!mnu.empty()) {
        fields.push_back({u"mnu", mnu});
    }
    return fields;
}

// The folder gets a trailing '/' unless it is empty or already has one; "C:/JQ" becomes "C:/JQ/".
int CSysSettings::Open(CAdoDatabase& db, PRINTINFO& printInfo, const std::u16string& folder,
                       const std::u16string& databasePath) {
    programFolder = folder;
    printBlock = &printInfo;
    if (!programFolder.empty() && programFolder.back() != u'/') {
        programFolder.push_back(u'/');
    }
    linkParameterChar = 0x30;
    const int opened = db.Open(databasePath.c_str(), u"");
    // Without a database the record still gets the default values, never zeros.
    const int loaded = Load(db, printInfo);
    // The result is 1 only when the database opened and every table loaded; otherwise kLoaded is
    // cleared from the print flags.
    if (opened && loaded) {
        return 1;
    }
    printInfo.flags &= ~print_flags::kLoaded;
    return 0;
}

int CSysSettings::Load(CAdoDatabase& db, PRINTINFO& printInfo) {
    const std::vector<DefaultTable>& tables = DefaultTables();
    // The bits are reset before reading, so a table that fails now does not keep a bit from an
    // earlier load.
    loadedTables = 0;
    // Each table on its own, so one damaged table costs only its own values.
    const auto read = [&](size_t index, const auto& take) {
        const TableReader table(db, tables[index]);
        take(table);
        if (table.FromDatabase()) {
            loadedTables |= tables[index].bit;
        }
    };
    read(0, [&](const TableReader& t) {
        tg = t.Long(u"tg");
        ms = t.Long(u"ms");
        hd = t.Long(u"hd");
        cp = t.Double(u"cp");
        cd = t.Flag(u"cd");
        rm1 = t.Flag(u"rm1");
        // au is set to 0, whatever the table holds.
        au = 0;
    });
    read(1, [&](const TableReader& t) {
        dir = t.Text(u"dir");
        mr = t.Double(u"mr");
        mrf = t.Double(u"mrf");
        dp = t.Double(u"dp");
        de = t.Double(u"de");
        f = t.Long(u"f");
        od = t.Text(u"od");
        zeroField = t.Flag(u"0");
        p = t.Flag(u"p");
        tmp = t.Flag(u"tmp");
    });
    read(2, [&](const TableReader& t) {
        rm = t.Flag(u"rm");
        mnu = t.Text(u"mnu");
    });
    read(3, [&](const TableReader& t) {
        printInfo.z = t.Double(u"z");
        printInfo.h = t.Double(u"h");
        t.Flags(kScaleFlags, printInfo.flags);
    });
    read(4, [&](const TableReader& t) { t.Flags(kContentFlags, printInfo.flags); });
    read(5, [&](const TableReader& t) {
        printInfo.ll = t.Long(u"ll");
        printInfo.rr = t.Long(u"rr");
        printInfo.tt = t.Long(u"tt");
        printInfo.bb = t.Long(u"bb");
    });
    read(6, [&](const TableReader& t) {
        printInfo.lw = t.Long(u"lw");
        printInfo.fs = t.Long(u"fs");
        t.Flags(kOtherFlags, printInfo.flags);
    });
    // stored_ is rebuilt only from tables read from the database. For a table filled from defaults
    // there is nothing to compare against, but its Save method refuses to write to it anyway.
    stored_.clear();
    // This runs before ClampPrecisions, so stored_ keeps the unclamped cp and dp. A value that was
    // clamped then differs from stored_ and is written by the next SaveGeneral or
    // SaveCodeSettings.
    for (const auto& [bit, fields] : {std::pair{settings_tables::kSt1, GeneralFields()},
                                      std::pair{settings_tables::kSt2, CodeFields()},
                                      std::pair{settings_tables::kSt3, QuickMenuFields()}}) {
        if (loadedTables & bit) {
            Remember(fields);
        }
    }
    // Runs after the settings tables, whatever they gave, so missing other tables are restored
    // even when the settings load failed.
    RestoreOtherTables(db);
    ClampPrecisions();
    // All values are already in place, defaults included; only the result and the kLoaded flag
    // tell whether every table came from the database.
    if (loadedTables != settings_tables::kAll) {
        return 0;
    }
    printInfo.flags |= print_flags::kLoaded;
    return 1;
}

void CSysSettings::ClampPrecisions() {
    cp = Clamp(cp, kCurveFitPrecisionMin, kCurveFitPrecisionMax);
    dp = Clamp(dp, kChordPrecisionMin, kChordPrecisionMax);
}

int CSysSettings::SaveGeneral(CAdoDatabase& db) {
    // Refuses when st1 did not load from the database, so default values never overwrite a table
    // that could not be read.
    if (!(loadedTables & settings_tables::kSt1) || !db.OpenSet(u"st1")) {
        return 0;
    }
    const std::vector<Field> fields = GeneralFields();
    return StoreChanged(db, fields);
}

int CSysSettings::SaveCodeSettings(CAdoDatabase& db) {
    if (!(loadedTables & settings_tables::kSt2) || !db.OpenSet(u"st2")) {
        return 0;
    }
    const std::vector<Field> fields = CodeFields();
    return StoreChanged(db, fields);
}

int CSysSettings::SaveQuickMenu(CAdoDatabase& db) {
    if (!(loadedTables & settings_tables::kSt3) || !db.OpenSet(u"st3")) {
        return 0;
    }
    const std::vector<Field> fields = QuickMenuFields();
    return StoreChanged(db, fields);
}

// Starts from CodeSettings' own defaults and takes mr, dp and mrf only when positive, and od only
// when not empty. For example, an mr of 0 stays 1000.0; f, keepZeros and p are always taken.
CodeSettings CSysSettings::CodeSettingsInEffect() const {
    CodeSettings code;
    if (mr > 0.0) {
        code.mr = mr;
    }
    if (dp > 0.0) {
        code.dp = dp;
    }
    if (mrf > 0.0) {
        code.mrf = mrf;
    }
    code.f = f;
    code.keepZeros = zeroField;
    code.p = p;
    if (!od.empty()) {
        code.od = od;
    }
    return code;
}

int SavePrintInfo(CAdoDatabase& db, const PRINTINFO& printInfo, const PRINTINFO& before, int pages,
                  int loadedTables) {
    const int32_t flags = printInfo.flags;
    // Page bits and their tables' bits stand in the same order.
    const int unloaded = pages & ~(loadedTables / settings_tables::kPn1);
    pages &= ~unloaded;
    bool ok = unloaded == 0;
    if (pages & print_pages::kScale) {
        // A set that does not open ends the save at once with 0, and pages stored before it stay
        // stored.
        if (!db.OpenSet(u"pn1")) {
            return 0;
        }
        // The values are put before the flags, and PutFlags is the left operand, so both are
        // always attempted.
        const bool put =
            PutDiffering(db, {{u"z", printInfo.z, before.z}, {u"h", printInfo.h, before.h}});
        ok = Finish(db, PutFlags(db, kScaleFlags, flags, before.flags) && put) && ok;
    }
    if (pages & print_pages::kContent) {
        if (!db.OpenSet(u"pn2")) {
            return 0;
        }
        ok = Finish(db, PutFlags(db, kContentFlags, flags, before.flags)) && ok;
    }
    if (pages & print_pages::kMargins) {
        if (!db.OpenSet(u"pn3")) {
            return 0;
        }
        ok = Finish(db, PutDiffering(db, {{u"ll", printInfo.ll, before.ll},
                                          {u"rr", printInfo.rr, before.rr},
                                          {u"tt", printInfo.tt, before.tt},
                                          {u"bb", printInfo.bb, before.bb}})) &&
             ok;
    }
    if (pages & print_pages::kOther) {
        if (!db.OpenSet(u"pn4")) {
            return 0;
        }
        const bool put =
            PutDiffering(db, {{u"lw", printInfo.lw, before.lw}, {u"fs", printInfo.fs, before.fs}});
        ok = Finish(db, PutFlags(db, kOtherFlags, flags, before.flags) && put) && ok;
    }
    // 1 only when every requested page loaded, was put and was updated.
    return ok ? 1 : 0;
}

}  // namespace jq
