#include "Tessik/ado_database.h"

#include <sqlite3.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tessik/sql_text.h"
#include "platform/file_io.h"

using wedm::FieldValue;

namespace {

// How long a writer waits for the other program (main program or link program) to finish
// its own transaction on the shared file.
constexpr int kBusyTimeoutMs = 5000;

// Types read back from a column's declared type name; Other covers any name ParseColumnType does
// not know.
enum class ColumnType { Boolean, Byte, Integer, Long, Single, Double, Text, Memo, Other };

struct Column {
    std::string name;
    ColumnType type = ColumnType::Other;
    long size = 0;  // longest text of a Text column, in UTF-16 units
};

struct Table {
    std::string name;
    std::vector<Column> columns;

    // Case-insensitive linear search; returns the first matching index, or -1 when no column
    // matches.
    int Find(std::string_view field) const {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (wedm::sqltext::EqualNoCase(columns[i].name, field)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

// A value as SQLite stores it.
struct Stored {
    // Only the member that matches kind carries the value; the others keep their defaults.
    enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
};

// Edit rewrites the current record, Add inserts a new one, and None means PutCollect and Update
// refuse.
enum class EditMode { None, Edit, Add };

// The one connection, table definition and record set of the process.
struct Connection {
    // Recursive because a locked public method may call another one, as Delete calls MoveFirst; a
    // plain mutex would deadlock there.
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;

    // definitionName is the target of CreateField and DeleteField; OpenSet(table) and CreateTable
    // set it.
    bool definitionOpen = false;
    bool definitionStored = false;  // a new definition reaches the file with its first field
    std::string definitionName;

    bool setOpen = false;
    Table setTable;
    // A snapshot taken by SelectRows; rows that other writers add afterwards are not in it.
    std::vector<int64_t> rows;  // the set's records by rowid, in stored order
    ptrdiff_t position = 0;     // -1 before the first record, rows.size() past the last
    // Set by Delete. position then already indexes the record that followed the deleted one, and
    // HasCurrent stays false until a move.
    bool currentDeleted = false;
    EditMode mode = EditMode::None;
    // One slot per column of setTable, sized by StartEdit; nullopt means the field is left
    // unchanged by Update.
    std::vector<std::optional<Stored>> pending;

    // Runs at static destruction and closes a handle that Close left open.
    ~Connection() {
        if (db) {
            sqlite3_close_v2(db);
        }
    }

    bool HasCurrent() const {
        return setOpen && !currentDeleted && position >= 0 &&
               position < static_cast<ptrdiff_t>(rows.size());
    }
    void CloseRecordSet() {
        setOpen = false;
        setTable = Table{};
        rows.clear();
        position = 0;
        currentDeleted = false;
        mode = EditMode::None;
        pending.clear();
    }
    void CloseDefinition() {
        definitionOpen = false;
        definitionStored = false;
        definitionName.clear();
    }
    // Every call clears all slots, so values put before a new Edit or AddNew are dropped.
    void StartEdit(EditMode newMode) {
        mode = newMode;
        pending.assign(setTable.columns.size(), std::nullopt);
    }
    // Onto the first or the last record; false for an empty set. A move ends any edit.
    bool MoveToEnd(bool last) {
        if (!setOpen || rows.empty()) {
            return false;
        }
        position = last ? static_cast<ptrdiff_t>(rows.size()) - 1 : 0;
        currentDeleted = false;
        mode = EditMode::None;
        return true;
    }
    // One record on (+1) or back (-1); false when the set already stands beyond that end.
    bool Step(int direction) {
        if (!setOpen) {
            return false;
        }
        mode = EditMode::None;
        // Example: rows 10, 20, 30 at position 1, delete 20: rows become 10, 30 and position 1
        // holds 30. Step(+1) stays there and lands on 30, while Step(-1) goes to position 0 and
        // lands on 10.
        if (currentDeleted) {
            // The record after the deleted one already sits at the deleted one's place.
            currentDeleted = false;
            position += direction < 0 ? -1 : 0;
            return true;
        }
        // From the last record a forward step still returns true and lands past the end, where
        // HasCurrent is false; only the next step returns false.
        const bool beyond =
            direction > 0 ? position >= static_cast<ptrdiff_t>(rows.size()) : position < 0;
        if (beyond) {
            return false;
        }
        position += direction;
        return true;
    }
};

// The single state that all CAdoDatabase objects read and change.
Connection connection;

class Statement {
  public:
    // On a failed prepare stmt_ stays null, and then Bind returns false and Step returns
    // SQLITE_MISUSE, so callers see the failure at their first use.
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    // SQLITE_TRANSIENT makes SQLite copy the text, so the Stored may go away before Step runs.
    bool Bind(int index, const Stored& value) {
        if (!stmt_) {
            return false;
        }
        switch (value.kind) {
            case Stored::Kind::Null:
                return sqlite3_bind_null(stmt_, index) == SQLITE_OK;
            case Stored::Kind::Integer:
                return sqlite3_bind_int64(stmt_, index, value.integer) == SQLITE_OK;
            case Stored::Kind::Real:
                return sqlite3_bind_double(stmt_, index, value.real) == SQLITE_OK;
            case Stored::Kind::Text:
                return sqlite3_bind_text(stmt_, index, value.text.data(),
                                         static_cast<int>(value.text.size()),
                                         SQLITE_TRANSIENT) == SQLITE_OK;
        }
        return false;
    }
    bool BindText(int index, const std::string& text) {
        return stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                          SQLITE_TRANSIENT) == SQLITE_OK;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    // Runs a statement that returns no rows.
    bool Run() { return Step() == SQLITE_DONE; }

    // Needs a prepared statement that stands on a row. Blobs come back as Text bytes, and NULL or
    // any other type stays Kind::Null.
    Stored ColumnValue(int index) const {
        Stored value;
        switch (sqlite3_column_type(stmt_, index)) {
            case SQLITE_INTEGER:
                value.kind = Stored::Kind::Integer;
                value.integer = sqlite3_column_int64(stmt_, index);
                break;
            case SQLITE_FLOAT:
                value.kind = Stored::Kind::Real;
                value.real = sqlite3_column_double(stmt_, index);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                value.kind = Stored::Kind::Text;
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
                // A zero-length value can yield a null pointer, which would be invalid for assign.
                value.text.assign(bytes ? bytes : "", sqlite3_column_bytes(stmt_, index));
                break;
            }
            default:
                break;
        }
        return value;
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The current record's rowid as a statement parameter.
Stored CurrentRowid() {
    Stored rowid;
    rowid.kind = Stored::Kind::Integer;
    rowid.integer = connection.rows[connection.position];
    return rowid;
}

// Runs parameterless SQL text; used here only for transaction control.
bool Execute(const char* sql) {
    return sqlite3_exec(connection.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Type names as the shipped schema and CreateField write them; the size of a text field is
// its longest text.
ColumnType ParseColumnType(std::string declared, long& size) {
    size = 0;
    for (char& c : declared) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const size_t paren = declared.find('(');
    std::string base = declared.substr(0, paren);
    // Trailing blanks are trimmed so that a name such as "TEXT (50)" still matches.
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    if (base == "BOOLEAN" || base == "BIT" || base == "YESNO") {
        return ColumnType::Boolean;
    }
    if (base == "BYTE" || base == "TINYINT") {
        return ColumnType::Byte;
    }
    if (base == "SMALLINT" || base == "SHORT") {
        return ColumnType::Integer;
    }
    if (base == "INTEGER" || base == "INT" || base == "LONG") {
        return ColumnType::Long;
    }
    if (base == "SINGLE") {
        return ColumnType::Single;
    }
    if (base == "DOUBLE" || base == "FLOAT" || base == "REAL") {
        return ColumnType::Double;
    }
    if (base == "TEXT" || base == "VARCHAR" || base == "CHAR") {
        size = 255;
        if (paren != std::string::npos) {
            const long declaredSize = std::strtol(declared.c_str() + paren + 1, nullptr, 10);
            if (declaredSize > 0) {
                size = declaredSize;
            }
        }
        return ColumnType::Text;
    }
    if (base == "LONGTEXT" || base == "MEMO") {
        return ColumnType::Memo;
    }
    return ColumnType::Other;
}

// Matches the name without regard to case and returns the table under the spelling stored in the
// file. It fails when the table is missing, when the column query errs, or when the table has no
// columns.
std::optional<Table> LoadTable(std::string_view name) {
    Statement find(connection.db,
                   "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                   "COLLATE NOCASE AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    if (!find.BindText(1, std::string(name)) || find.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    Table table;
    // Keeping the file's spelling lets DeleteTable and ReloadSetTable compare names with plain ==.
    table.name = find.ColumnValue(0).text;
    Statement info(connection.db, "SELECT name, type FROM pragma_table_info(?1)");
    if (!info.BindText(1, table.name)) {
        return std::nullopt;
    }
    int rc;
    while ((rc = info.Step()) == SQLITE_ROW) {
        Column column;
        column.name = info.ColumnValue(0).text;
        column.type = ParseColumnType(info.ColumnValue(1).text, column.size);
        table.columns.push_back(std::move(column));
    }
    if (rc != SQLITE_DONE || table.columns.empty()) {
        return std::nullopt;
    }
    return table;
}

// Yields nothing for null, for text that does not convert to UTF-8, or for a name that IsValidName
// rejects. Table and field names pass through here before they are quoted into SQL text.
std::optional<std::string> CheckedName(const char16_t* name) {
    if (!name) {
        return std::nullopt;
    }
    std::optional<std::string> utf8 = wedm::sqltext::ToUtf8(name);
    if (!utf8 || !wedm::sqltext::IsValidName(*utf8)) {
        return std::nullopt;
    }
    return utf8;
}

// The numeric value of a field value, also of a text that holds a number.
std::optional<double> NumberOf(const FieldValue& value) {
    if (value.IsText()) {
        double parsed = 0.0;
        if (!FieldValue::ParseNumber(value.ToText(), parsed)) {
            return std::nullopt;
        }
        return parsed;
    }
    return value.ToDouble();
}

std::optional<bool> BooleanOf(const FieldValue& value) {
    if (value.IsText()) {
        std::string lower;
        // Letters are lowered in ASCII only; any other character becomes '?', so such text never
        // matches a word.
        for (char16_t c : value.ToText()) {
            lower.push_back(c < 0x80 ? static_cast<char>(std::tolower(c)) : '?');
        }
        if (lower == "true" || lower == "yes" || lower == "on") {
            return true;
        }
        if (lower == "false" || lower == "no" || lower == "off") {
            return false;
        }
    }
    // When no word matches, a number decides: "2" gives true, "0" gives false and "maybe" gives
    // nothing.
    const std::optional<double> number = NumberOf(value);
    if (!number) {
        return std::nullopt;
    }
    return *number != 0.0;
}

std::optional<Stored> WholeNumber(const FieldValue& value, double low, double high) {
    const std::optional<double> number = NumberOf(value);
    if (!number || !std::isfinite(*number)) {
        return std::nullopt;
    }
    // Rounds to nearest under the current rounding mode (ties to even by default: 2.5 gives 2),
    // and the range test follows the rounding: for Byte, 255.4 passes as 255 and 255.6 fails as
    // 256.
    const double rounded = std::nearbyint(*number);
    if (rounded < low || rounded > high) {
        return std::nullopt;
    }
    Stored stored;
    stored.kind = Stored::Kind::Integer;
    stored.integer = static_cast<int64_t>(rounded);
    return stored;
}

// The value converted to what the column holds; nothing when it does not fit.
std::optional<Stored> ConvertForColumn(const FieldValue& value, const Column& column) {
    Stored stored;
    if (value.IsNull()) {
        return stored;
    }
    switch (column.type) {
        case ColumnType::Boolean: {
            const std::optional<bool> flag = BooleanOf(value);
            if (!flag) {
                return std::nullopt;
            }
            stored.kind = Stored::Kind::Integer;
            stored.integer = *flag ? 1 : 0;
            return stored;
        }
        case ColumnType::Byte:
            return WholeNumber(value, 0, 255);
        case ColumnType::Integer:
            return WholeNumber(value, INT16_MIN, INT16_MAX);
        case ColumnType::Long:
            return WholeNumber(value, INT32_MIN, INT32_MAX);
        case ColumnType::Single:
        case ColumnType::Double: {
            const std::optional<double> number = NumberOf(value);
            if (!number) {
                return std::nullopt;
            }
            stored.kind = Stored::Kind::Real;
            stored.real = *number;
            if (column.type == ColumnType::Single) {
                // Finite values beyond float range fail, while infinities and NaN pass. The rest
                // is rounded to float precision but kept as a double, so 0.1 is stored as about
                // 0.10000000149.
                if (std::isfinite(*number) && std::fabs(*number) > FLT_MAX) {
                    return std::nullopt;
                }
                stored.real = static_cast<float>(*number);
            }
            return stored;
        }
        case ColumnType::Text:
        case ColumnType::Memo: {
            const std::u16string text = value.ToText();
            // Length counts UTF-16 units against the declared size; with size 10, an 11-unit text
            // is refused, not cut.
            if (column.type == ColumnType::Text && static_cast<long>(text.size()) > column.size) {
                return std::nullopt;
            }
            std::optional<std::string> utf8 = wedm::sqltext::ToUtf8(text);
            if (!utf8) {
                return std::nullopt;
            }
            stored.kind = Stored::Kind::Text;
            stored.text = std::move(*utf8);
            return stored;
        }
        case ColumnType::Other:
            break;
    }
    // Other columns keep text as text and store every other value as a real.
    if (value.IsText()) {
        std::optional<std::string> utf8 = wedm::sqltext::ToUtf8(value.ToText());
        if (!utf8) {
            return std::nullopt;
        }
        stored.kind = Stored::Kind::Text;
        stored.text = std::move(*utf8);
    } else {
        stored.kind = Stored::Kind::Real;
        stored.real = value.ToDouble();
    }
    return stored;
}

// An integer of a whole-number column, widened when a foreign writer stored more than the
// column's type holds, so that nothing is cut.
FieldValue IntegerValue(int64_t v, ColumnType type) {
    if (type == ColumnType::Byte && v >= 0 && v <= 255) {
        return FieldValue(static_cast<uint8_t>(v));
    }
    if (type == ColumnType::Integer && v >= INT16_MIN && v <= INT16_MAX) {
        return FieldValue(static_cast<int16_t>(v));
    }
    if (v >= INT32_MIN && v <= INT32_MAX) {
        return FieldValue(static_cast<int32_t>(v));
    }
    return FieldValue(static_cast<double>(v));
}

// A natural value is built from the stored kind first and then shaped by the declared column type.
FieldValue ReadValue(const Stored& stored, const Column& column) {
    if (stored.kind == Stored::Kind::Null) {
        return {};
    }
    const FieldValue natural =
        stored.kind == Stored::Kind::Integer ? FieldValue(static_cast<double>(stored.integer))
        : stored.kind == Stored::Kind::Real  ? FieldValue(stored.real)
                                             : FieldValue(wedm::sqltext::FromUtf8(stored.text));
    switch (column.type) {
        case ColumnType::Boolean:
            return FieldValue(natural.ToBool());
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long: {
            if (stored.kind == Stored::Kind::Integer) {
                return IntegerValue(stored.integer, column.type);
            }
            const double number = std::nearbyint(natural.ToDouble());
            // The bound stays below 2^53, so the rounded double is a whole number that converts to
            // int64 exactly.
            if (std::isfinite(number) && std::fabs(number) < 9.0e15) {
                return IntegerValue(static_cast<int64_t>(number), column.type);
            }
            return FieldValue(natural.ToDouble());
        }
        case ColumnType::Single:
        case ColumnType::Double:
            return FieldValue(natural.ToDouble());
        case ColumnType::Text:
        case ColumnType::Memo:
            return FieldValue(natural.ToText());
        case ColumnType::Other:
            break;
    }
    // An integer in an Other column comes back as int32 when it fits, otherwise as a double.
    if (stored.kind == Stored::Kind::Integer) {
        return IntegerValue(stored.integer, ColumnType::Long);
    }
    return natural;
}

// Maps type codes to names that ParseColumnType reads back. Text sizes outside 1..255 become 255,
// so dbText with size 0 gives TEXT(255). An unknown code gives an empty string, which CreateField
// treats as failure.
std::string ColumnDefinition(const std::string& field, short type, long size) {
    std::string sql = wedm::sqltext::QuoteName(field) + " ";
    switch (type) {
        case wedm::dao::dbBoolean:
            return sql + "BOOLEAN";
        case wedm::dao::dbByte:
            return sql + "BYTE";
        case wedm::dao::dbInteger:
            return sql + "SMALLINT";
        case wedm::dao::dbLong:
            return sql + "INTEGER";
        case wedm::dao::dbSingle:
            return sql + "SINGLE";
        case wedm::dao::dbDouble:
            return sql + "DOUBLE";
        case wedm::dao::dbText:
            if (size <= 0 || size > 255) {
                size = 255;
            }
            // NOCASE makes comparisons on the column ignore case, as do the keyed queries in
            // SelectRows.
            return sql + "TEXT(" + std::to_string(size) + ") COLLATE NOCASE";
        case wedm::dao::dbMemo:
            return sql + "LONGTEXT COLLATE NOCASE";
        default:
            return {};
    }
}

// Fills the record set with the rows of a table, or those whose field equals a value.
bool SelectRows(const Table& table, const Column* keyColumn, const Stored* key) {
    std::string sql = "SELECT rowid FROM " + wedm::sqltext::QuoteName(table.name);
    if (keyColumn) {
        sql += " WHERE " + wedm::sqltext::QuoteName(keyColumn->name) + " = ?1";
        if (keyColumn->type == ColumnType::Text || keyColumn->type == ColumnType::Memo) {
            sql += " COLLATE NOCASE";
        }
    }
    sql += " ORDER BY rowid";
    Statement select(connection.db, sql);
    if (keyColumn && !select.Bind(1, *key)) {
        return false;
    }
    std::vector<int64_t> rows;
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
        rows.push_back(sqlite3_column_int64(select.get(), 0));
    }
    if (rc != SQLITE_DONE) {
        return false;
    }
    connection.rows = std::move(rows);
    connection.setTable = table;
    connection.setOpen = true;
    connection.position = 0;
    connection.currentDeleted = false;
    connection.mode = EditMode::None;
    return true;
}

// Brings the set's field list in line after a field was added or removed.
void ReloadSetTable() {
    if (!connection.setOpen || connection.setTable.name != connection.definitionName) {
        return;
    }
    if (std::optional<Table> table = LoadTable(connection.definitionName)) {
        connection.setTable = std::move(*table);
    }
    connection.mode = EditMode::None;
    connection.pending.clear();
}

// Example: pending slots empty, X, Y give "UPDATE t SET b = ?, c = ? WHERE rowid = ?" with
// parameters 1 and 2 for the values and 3 for the rowid. With no slot set, "rowid = rowid" keeps
// the SQL valid.
bool StoreEditedRecord() {
    std::string sql = "UPDATE " + wedm::sqltext::QuoteName(connection.setTable.name) + " SET ";
    std::vector<const Stored*> values;
    for (size_t i = 0; i < connection.pending.size(); ++i) {
        if (connection.pending[i]) {
            sql += (values.empty() ? "" : ", ") +
                   wedm::sqltext::QuoteName(connection.setTable.columns[i].name) + " = ?";
            values.push_back(&*connection.pending[i]);
        }
    }
    sql += values.empty() ? "rowid = rowid" : "";
    sql += " WHERE rowid = ?";
    Statement update(connection.db, sql);
    int index = 1;
    for (const Stored* value : values) {
        if (!update.Bind(index++, *value)) {
            return false;
        }
    }
    const Stored rowid = CurrentRowid();
    // Exactly one changed row counts as success; zero, as when the row is no longer in the file,
    // is failure.
    return update.Bind(index, rowid) && update.Run() && sqlite3_changes(connection.db) == 1;
}

// With no slot set, the row gets DEFAULT VALUES. The new rowid is appended to the snapshot, which
// Update restores if the commit fails.
bool StoreNewRecord() {
    std::string names;
    std::string marks;
    std::vector<const Stored*> values;
    for (size_t i = 0; i < connection.pending.size(); ++i) {
        if (connection.pending[i]) {
            names += (values.empty() ? "" : ", ") +
                     wedm::sqltext::QuoteName(connection.setTable.columns[i].name);
            marks += values.empty() ? "?" : ", ?";
            values.push_back(&*connection.pending[i]);
        }
    }
    const std::string table = wedm::sqltext::QuoteName(connection.setTable.name);
    Statement insert(connection.db, values.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                                   : "INSERT INTO " + table + " (" + names +
                                                         ") VALUES (" + marks + ")");
    int index = 1;
    for (const Stored* value : values) {
        if (!insert.Bind(index++, *value)) {
            return false;
        }
    }
    if (!insert.Run()) {
        return false;
    }
    // A set that stood past the end stays past the end. Example: rows 10, 20 at position 2 become
    // 10, 20, 31 at position 3; any other position keeps its record.
    const bool pastEnd = connection.position >= static_cast<ptrdiff_t>(connection.rows.size());
    connection.rows.push_back(sqlite3_last_insert_rowid(connection.db));
    if (pastEnd) {
        connection.position = static_cast<ptrdiff_t>(connection.rows.size());
    }
    return true;
}

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

CAdoDatabase::CAdoDatabase() = default;

// Closes the shared connection, so destroying any one object closes it for all of them.
CAdoDatabase::~CAdoDatabase() {
    Close();
}

// Copies nothing, since all state lives in the shared connection.
CAdoDatabase& CAdoDatabase::operator=(const CAdoDatabase&) {
    return *this;
}

// Returns 1 without reopening when a handle already exists, even for another path. READWRITE
// without CREATE makes a missing file fail.
int CAdoDatabase::Open(const char16_t* path, const char16_t* /*connect*/) {
    Lock lock(connection.mutex);
    if (connection.db) {
        return 1;
    }
    const std::optional<std::string> file = path ? wedm::sqltext::ToUtf8(path) : std::nullopt;
    // A FIFO or device in the database's place would block its first read for ever.
    if (!file || file->empty() || wedm::ExistsButNotRegular(*file)) {
        return 0;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file->c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return 0;
    }
    // Writers wait up to kBusyTimeoutMs for a lock instead of failing at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // A file that is not a database opens fine and fails on its first read.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return 0;
    }
    // State from an earlier handle is cleared only after every check has passed.
    connection.db = db;
    connection.CloseRecordSet();
    connection.CloseDefinition();
    return 1;
}

// Opens the table as both set and definition target. It returns 0 for a table with no records, yet
// leaves the set and definition open, so AddNew can still follow. On success an Edit starts at
// once, so PutCollect works without Edit.
int CAdoDatabase::OpenSet(const char16_t* table) {
    Lock lock(connection.mutex);
    if (!connection.db) {
        return 0;
    }
    connection.CloseRecordSet();
    connection.CloseDefinition();
    const std::optional<std::string> name = CheckedName(table);
    const std::optional<Table> found = name ? LoadTable(*name) : std::nullopt;
    if (!found) {
        return 0;
    }
    connection.definitionOpen = true;
    connection.definitionStored = true;
    connection.definitionName = found->name;
    if (!SelectRows(*found, nullptr, nullptr)) {
        return 0;
    }
    if (!connection.HasCurrent()) {
        return 0;
    }
    connection.StartEdit(EditMode::Edit);
    return 1;
}

// Keeps the open definition. The value is converted for the key column first, so with a Long key
// "42" binds integer 42 and "abc" fails. Any failure closes the set.
int CAdoDatabase::OpenSet(const char16_t* table, const char16_t* value, const char16_t* field) {
    Lock lock(connection.mutex);
    if (!connection.db) {
        return 0;
    }
    connection.CloseRecordSet();
    const std::optional<std::string> tableName = CheckedName(table);
    const std::optional<std::string> fieldName = CheckedName(field);
    if (!tableName || !fieldName || !value) {
        return 0;
    }
    const std::optional<Table> found = LoadTable(*tableName);
    const int column = found ? found->Find(*fieldName) : -1;
    if (column < 0) {
        return 0;
    }
    const Column& keyColumn = found->columns[column];
    const std::optional<Stored> key = ConvertForColumn(FieldValue(value), keyColumn);
    if (!key || !SelectRows(*found, &keyColumn, &*key) || !connection.HasCurrent()) {
        connection.CloseRecordSet();
        return 0;
    }
    connection.StartEdit(EditMode::Edit);
    return 1;
}

// While editing, a field already put returns its pending value; in Add mode an unset field returns
// empty. Otherwise the field of the current record is read fresh from the file.
FieldValue CAdoDatabase::GetCollect(const char16_t* field) {
    Lock lock(connection.mutex);
    const std::optional<std::string> name = field ? wedm::sqltext::ToUtf8(field) : std::nullopt;
    if (!connection.db || !connection.setOpen || !name) {
        return {};
    }
    const int column = connection.setTable.Find(*name);
    if (column < 0) {
        return {};
    }
    const Column& info = connection.setTable.columns[column];
    if (connection.mode != EditMode::None && connection.pending[column]) {
        return ReadValue(*connection.pending[column], info);
    }
    if (connection.mode == EditMode::Add || !connection.HasCurrent()) {
        return {};
    }
    Statement select(connection.db, "SELECT " + wedm::sqltext::QuoteName(info.name) + " FROM " +
                                        wedm::sqltext::QuoteName(connection.setTable.name) +
                                        " WHERE rowid = ?1");
    const Stored rowid = CurrentRowid();
    if (!select.Bind(1, rowid) || select.Step() != SQLITE_ROW) {
        return {};
    }
    return ReadValue(select.ColumnValue(0), info);
}

std::u16string CAdoDatabase::GetCollectString(const char16_t* field) {
    return GetCollect(field).ToText();
}

// Needs Edit or Add mode. A value that does not convert returns 0 and leaves the slot as it was.
int CAdoDatabase::PutCollect(const char16_t* field, FieldValue value) {
    Lock lock(connection.mutex);
    const std::optional<std::string> name = field ? wedm::sqltext::ToUtf8(field) : std::nullopt;
    if (!connection.db || !connection.setOpen || connection.mode == EditMode::None || !name) {
        return 0;
    }
    const int column = connection.setTable.Find(*name);
    if (column < 0) {
        return 0;
    }
    std::optional<Stored> stored = ConvertForColumn(value, connection.setTable.columns[column]);
    if (!stored) {
        return 0;
    }
    connection.pending[column] = std::move(stored);
    return 1;
}

// Works on an empty set too, and discards pending values.
int CAdoDatabase::AddNew() {
    Lock lock(connection.mutex);
    if (!connection.db || !connection.setOpen) {
        return 0;
    }
    connection.StartEdit(EditMode::Add);
    return 1;
}

int CAdoDatabase::Edit() {
    Lock lock(connection.mutex);
    if (!connection.db || !connection.HasCurrent()) {
        return 0;
    }
    connection.StartEdit(EditMode::Edit);
    return 1;
}

// Edit mode needs a current record, while Add does not.
int CAdoDatabase::Update() {
    Lock lock(connection.mutex);
    if (!connection.db || !connection.setOpen || connection.mode == EditMode::None) {
        return 0;
    }
    if (connection.mode == EditMode::Edit && !connection.HasCurrent()) {
        return 0;
    }
    // IMMEDIATE takes the write lock before the store runs, so the busy timeout applies there and
    // not at COMMIT.
    if (!Execute("BEGIN IMMEDIATE")) {
        return 0;
    }
    // StoreNewRecord changes rows and position before the commit, so both are saved here to
    // restore after a rollback.
    const std::vector<int64_t> rowsBefore = connection.rows;
    const ptrdiff_t positionBefore = connection.position;
    const bool stored = connection.mode == EditMode::Add ? StoreNewRecord() : StoreEditedRecord();
    if (!stored || !Execute("COMMIT")) {
        Execute("ROLLBACK");
        connection.rows = rowsBefore;
        connection.position = positionBefore;
        return 0;
    }
    // The edit ends on success; more PutCollect calls need Edit or AddNew again.
    connection.mode = EditMode::None;
    connection.pending.clear();
    return 1;
}

// With first set, the first record is deleted. Deleting uses the snapshot's rowid, and a row that
// is already gone gives 0.
int CAdoDatabase::Delete(int first) {
    Lock lock(connection.mutex);
    if (!connection.db || !connection.setOpen) {
        return 0;
    }
    if (first && !MoveFirst()) {
        return 0;
    }
    if (!connection.HasCurrent()) {
        return 0;
    }
    Statement remove(
        connection.db,
        "DELETE FROM " + wedm::sqltext::QuoteName(connection.setTable.name) + " WHERE rowid = ?1");
    const Stored rowid = CurrentRowid();
    if (!remove.Bind(1, rowid) || !remove.Run() || sqlite3_changes(connection.db) != 1) {
        return 0;
    }
    // position is kept, so it now indexes the record that followed; currentDeleted hides it until
    // a move.
    connection.rows.erase(connection.rows.begin() + connection.position);
    connection.currentDeleted = true;
    connection.mode = EditMode::None;
    connection.pending.clear();
    return 1;
}

int CAdoDatabase::MoveFirst() {
    Lock lock(connection.mutex);
    return connection.db && connection.MoveToEnd(false) ? 1 : 0;
}

int CAdoDatabase::MoveLast() {
    Lock lock(connection.mutex);
    return connection.db && connection.MoveToEnd(true) ? 1 : 0;
}

int CAdoDatabase::MoveNext() {
    Lock lock(connection.mutex);
    return connection.db && connection.Step(1) ? 1 : 0;
}

int CAdoDatabase::MovePrev() {
    Lock lock(connection.mutex);
    return connection.db && connection.Step(-1) ? 1 : 0;
}

// Counts the snapshot, not the file's current rows.
long CAdoDatabase::GetRecordCount() {
    Lock lock(connection.mutex);
    if (!connection.db || !connection.setOpen) {
        return 0;
    }
    return static_cast<long>(connection.rows.size());
}

// Fails when the table already exists. Nothing is written until CreateField, which creates the
// table with its first field.
int CAdoDatabase::CreateTable(const char16_t* table) {
    Lock lock(connection.mutex);
    const std::optional<std::string> name = CheckedName(table);
    if (!connection.db || !name || LoadTable(*name)) {
        return 0;
    }
    connection.CloseRecordSet();
    connection.CloseDefinition();
    connection.definitionOpen = true;
    connection.definitionStored = false;
    connection.definitionName = *name;
    return 1;
}

// A set or definition that refers to the table is closed before the drop, and stays closed if the
// drop fails.
int CAdoDatabase::DeleteTable(const char16_t* table) {
    Lock lock(connection.mutex);
    const std::optional<std::string> name = CheckedName(table);
    const std::optional<Table> found = connection.db && name ? LoadTable(*name) : std::nullopt;
    if (!found) {
        return 0;
    }
    if (connection.setOpen && connection.setTable.name == found->name) {
        connection.CloseRecordSet();
    }
    if (connection.definitionOpen && connection.definitionName == found->name) {
        connection.CloseDefinition();
    }
    Statement drop(connection.db, "DROP TABLE " + wedm::sqltext::QuoteName(found->name));
    return drop.Run() ? 1 : 0;
}

// The first field of a new definition creates the table; later fields are added with ALTER TABLE.
// A name that Find already matches, ignoring case, is refused.
int CAdoDatabase::CreateField(const char16_t* field, short type, long size) {
    Lock lock(connection.mutex);
    const std::optional<std::string> name = CheckedName(field);
    if (!connection.db || !connection.definitionOpen || !name) {
        return 0;
    }
    const std::string column = ColumnDefinition(*name, type, size);
    if (column.empty()) {
        return 0;
    }
    const std::string table = wedm::sqltext::QuoteName(connection.definitionName);
    if (!connection.definitionStored) {
        Statement create(connection.db, "CREATE TABLE " + table + " (" + column + ")");
        if (!create.Run()) {
            return 0;
        }
        connection.definitionStored = true;
        return 1;
    }
    const std::optional<Table> found = LoadTable(connection.definitionName);
    if (!found || found->Find(*name) >= 0) {
        return 0;
    }
    Statement alter(connection.db, "ALTER TABLE " + table + " ADD COLUMN " + column);
    if (!alter.Run()) {
        return 0;
    }
    ReloadSetTable();
    return 1;
}

// Needs a definition already in the file. The column is dropped under its stored spelling.
int CAdoDatabase::DeleteField(const char16_t* field) {
    Lock lock(connection.mutex);
    const std::optional<std::string> name = CheckedName(field);
    if (!connection.db || !connection.definitionOpen || !connection.definitionStored || !name) {
        return 0;
    }
    const std::optional<Table> found = LoadTable(connection.definitionName);
    const int column = found ? found->Find(*name) : -1;
    if (column < 0) {
        return 0;
    }
    Statement alter(connection.db, "ALTER TABLE " + wedm::sqltext::QuoteName(found->name) +
                                       " DROP COLUMN " +
                                       wedm::sqltext::QuoteName(found->columns[column].name));
    if (!alter.Run()) {
        return 0;
    }
    ReloadSetTable();
    return 1;
}

int CAdoDatabase::CloseSet() {
    Lock lock(connection.mutex);
    if (!connection.db) {
        return 0;
    }
    connection.CloseRecordSet();
    connection.CloseDefinition();
    return 1;
}

// Always returns 1, whether or not a handle was open.
int CAdoDatabase::Close() {
    Lock lock(connection.mutex);
    connection.CloseRecordSet();
    connection.CloseDefinition();
    if (connection.db) {
        sqlite3_close_v2(connection.db);
        connection.db = nullptr;
    }
    return 1;
}
