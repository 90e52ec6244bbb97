/*
 * Keeps customers and their fee records in an SQLite file and answers the fee list's queries from
 * it. Open creates the file when needed, registers the utf16 collation and applies the schema;
 * every other member works through the Statement and Transaction helpers, which finalize their
 * statements and roll back any transaction left uncommitted when they go out of scope. Thumbnails
 * are packed into a length-prefixed blob on insert and unpacked on load. Sort keys and prices are
 * fixed SQL expressions chosen by the customer's fee method. Writes run in BEGIN IMMEDIATE
 * transactions, so other instances wait out the busy timeout instead of interleaving.
 */
#include "Fendra/fee_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

namespace fendra {
namespace {

// Run on every open; IF NOT EXISTS makes it do nothing on an existing file. The (customer, id)
// index serves both the per-customer filter and the id tie-break of FeeIds.
constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS customer(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  method INTEGER NOT NULL CHECK(method IN (0, 1)));
CREATE TABLE IF NOT EXISTS fee(
  id INTEGER PRIMARY KEY,
  customer INTEGER NOT NULL REFERENCES customer(id) ON DELETE CASCADE,
  thumb BLOB NOT NULL,
  copies INTEGER NOT NULL,
  threadings INTEGER NOT NULL,
  deduct INTEGER NOT NULL,
  time INTEGER NOT NULL,
  leadl INTEGER NOT NULL,
  cut_length REAL NOT NULL,
  thickness REAL NOT NULL,
  unit_price REAL NOT NULL,
  piece_price REAL NOT NULL,
  other REAL NOT NULL,
  added TEXT NOT NULL,
  part_name TEXT NOT NULL DEFAULT '',
  material TEXT NOT NULL DEFAULT '',
  issuer TEXT NOT NULL DEFAULT '',
  remark TEXT NOT NULL DEFAULT '',
  other_text TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS fee_of_customer ON fee(customer, id);
)sql";

// The order here fixes the positions ReadRecord reads (0 to 16), and LoadFees appends thumb as
// column 17, so a new column shifts both.
constexpr char kRecordColumns[] =
    "id, copies, threadings, deduct, time, leadl, cut_length, thickness, unit_price, "
    "piece_price, other, added, part_name, material, issuer, remark, other_text";

// Texts sort by their UTF-16 code units.
int CompareUtf16(void*, int lengthA, const void* a, int lengthB, const void* b) {
    const auto* x = static_cast<const char16_t*>(a);
    const auto* y = static_cast<const char16_t*>(b);
    // SQLite passes lengths in bytes, and the collation is registered for UTF16LE, so halving
    // gives code units: "ab" against "abc" is 4 and 6 bytes, views of 2 and 3 units, a negative
    // compare and so -1.
    const std::u16string_view va(x, static_cast<size_t>(lengthA) / 2);
    const std::u16string_view vb(y, static_cast<size_t>(lengthB) / 2);
    const int c = va.compare(vb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Owns one prepared statement; a failed prepare leaves stmt_ null, after which Bind, Step and
// Reset do nothing and Step and Run report false. The column readers do not check, so call them
// only after Step returned true.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
            SQLITE_OK) {
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& Bind(int i, int64_t v) {
        if (stmt_)
            sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& Bind(int i, double v) {
        if (stmt_)
            sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Statement& Bind(int i, const std::u16string& v) {
        if (stmt_)
            sqlite3_bind_text16(stmt_, i, v.data(), static_cast<int>(v.size() * 2),
                                SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, const std::string& v) {
        if (stmt_)
            sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_TRANSIENT has SQLite copy the bytes, so the bound string or vector may be a
    // temporary, as the thumbnail blob in AddRecord is.
    Statement& BindBlob(int i, const std::vector<uint8_t>& v) {
        if (stmt_)
            sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there.
    bool Step() { return stmt_ != nullptr && (last_ = sqlite3_step(stmt_)) == SQLITE_ROW; }
    // True when a statement without rows ran through.
    bool Run() {
        // With a null statement last_ keeps its start value SQLITE_OK, so Run is false; a
        // statement that yields a row or fails is false too.
        Step();
        return last_ == SQLITE_DONE;
    }
    // Needed before a prepared statement runs again, as the loops in DeleteFees and LoadFees do
    // for each id.
    void Reset() {
        if (stmt_)
            sqlite3_reset(stmt_);
    }
    int64_t Int(int c) const { return sqlite3_column_int64(stmt_, c); }
    double Real(int c) const { return sqlite3_column_double(stmt_, c); }
    std::u16string Text16(int c) const {
        const void* p = sqlite3_column_text16(stmt_, c);
        // Asked after sqlite3_column_text16 so the count is of the converted UTF-16 text; it is
        // halved into code units, and a NULL column gives an empty string.
        const int n = sqlite3_column_bytes16(stmt_, c);
        return p ? std::u16string(static_cast<const char16_t*>(p), static_cast<size_t>(n) / 2)
                 : std::u16string();
    }
    std::string Text(int c) const {
        const auto* p = sqlite3_column_text(stmt_, c);
        const int n = sqlite3_column_bytes(stmt_, c);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n))
                 : std::string();
    }
    std::vector<uint8_t> Blob(int c) const {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, c));
        const int n = sqlite3_column_bytes(stmt_, c);
        // An empty blob can come back as a null pointer, which gives an empty vector.
        return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    // Result of the last sqlite3_step, read by Run.
    int last_ = SQLITE_OK;
};

// Commits when told to, rolls back otherwise.
class Transaction {
  public:
    explicit Transaction(sqlite3* db) : db_(db) {
        // IMMEDIATE takes the write lock at once, so a file busy beyond the timeout shows as
        // begun() false before any statement runs.
        begun_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (begun_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool begun() const { return begun_; }
    bool Commit() {
        if (!begun_)
            return false;
        // Cleared first so the destructor does not roll back a second time; a failed COMMIT is
        // rolled back here and reported as false.
        begun_ = false;
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

  private:
    sqlite3* db_;
    bool begun_ = false;
};

// Layout: the length of bits as 4 little-endian bytes, width and height as one byte each, then the
// bits. Three bits bytes at 16 by 8 give 03 00 00 00 10 08 and the 3 bytes, 9 in all.
std::vector<uint8_t> ThumbBytes(const wedm::fee::Thumb& thumb) {
    std::vector<uint8_t> out;
    const auto n = static_cast<uint32_t>(thumb.bits.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.push_back(thumb.width);
    out.push_back(thumb.height);
    out.insert(out.end(), thumb.bits.begin(), thumb.bits.end());
    return out;
}

wedm::fee::Thumb ThumbOf(const std::vector<uint8_t>& bytes) {
    wedm::fee::Thumb thumb;
    // Anything shorter than the 6-byte header, or whose stored length differs from what follows
    // it, gives an empty Thumb rather than partial data.
    if (bytes.size() < 6)
        return thumb;
    const uint32_t n =
        bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    if (n != bytes.size() - 6)
        return thumb;
    thumb.width = bytes[4];
    thumb.height = bytes[5];
    thumb.bits.assign(bytes.begin() + 6, bytes.end());
    return thumb;
}

uint32_t Count(int64_t v) {
    // A negative count reads as 0, e.g. -3 gives 0.
    return v < 0 ? 0u : static_cast<uint32_t>(v);
}

// Reads by position in kRecordColumns order; the thumbnail is left to the caller.
FeeRecord ReadRecord(const Statement& s) {
    FeeRecord r;
    r.id = s.Int(0);
    r.copies = Count(s.Int(1));
    r.threadings = Count(s.Int(2));
    r.deduct = Count(s.Int(3));
    r.time = Count(s.Int(4));
    r.leadL = s.Int(5) != 0;
    r.cutLength = s.Real(6);
    r.thickness = s.Real(7);
    r.unitPrice = s.Real(8);
    r.piecePrice = s.Real(9);
    r.other = s.Real(10);
    r.added = s.Text(11);
    r.partName = s.Text16(12);
    r.material = s.Text16(13);
    r.issuer = s.Text16(14);
    r.remark = s.Text16(15);
    r.otherText = s.Text16(16);
    return r;
}

// The price of a record in SQL, as wedm::fee::Price computes it.
std::string PriceExpression(int method) {
    const std::string area = "(cut_length * thickness)";
    if (method == wedm::fee::kByArea)
        return "((deduct * piece_price + " + area + " * unit_price + other) * copies)";
    return "((MAX(threadings - deduct, 0) * piece_price + unit_price * "
           "(CASE WHEN time = 0 THEN 0.0 ELSE " +
           area + " / time END)) * copies)";
}

// The sort key of a column; fixed texts only, chosen by the column number.
std::string SortKey(SortColumn column, int method) {
    // Only fixed strings come back, so the ORDER BY that FeeIds builds holds no outside text. The
    // text keys need the utf16 collation that Open registers. kNone and any unlisted value fall
    // back to id, the order of adding. kFirst to kThird are the parts of PriceExpression for each
    // method.
    const bool byArea = method == wedm::fee::kByArea;
    switch (column) {
        case SortColumn::kDate:
            return "added";
        case SortColumn::kName:
            return "part_name COLLATE utf16";
        case SortColumn::kFirst:
            return byArea ? "(cut_length * thickness * unit_price)" : "(cut_length * thickness)";
        case SortColumn::kSecond:
            return byArea ? "(deduct * piece_price)"
                          : "((CASE WHEN time = 0 THEN 0.0 ELSE cut_length * thickness / time END) "
                            "* unit_price)";
        case SortColumn::kThird:
            return byArea ? "other" : "(MAX(threadings - deduct, 0) * piece_price)";
        case SortColumn::kCopies:
            return "copies";
        case SortColumn::kPrice:
            return PriceExpression(method);
        case SortColumn::kIssuer:
            return "issuer COLLATE utf16";
        case SortColumn::kMaterial:
            return "material COLLATE utf16";
        case SortColumn::kRemark:
            return "remark COLLATE utf16";
        case SortColumn::kOtherText:
            return "other_text COLLATE utf16";
        case SortColumn::kNone:
            break;
    }
    return "id";
}

}  // namespace

wedm::fee::FeeTerms FeeRecord::Terms(int method) const {
    // The braced list is positional, so it must follow the member order of FeeTerms.
    return {method,     cutLength, thickness,  time,   unitPrice,
            piecePrice, other,     threadings, deduct, copies};
}

// id stays 0, since the database assigns it when the record is stored; negative counts become 0
// through Count.
FeeRecord RecordOf(const wedm::fee::Block& b, std::string added) {
    FeeRecord r;
    r.thumb = b.thumb;
    r.copies = Count(b.copies);
    r.threadings = Count(b.threadings);
    r.deduct = Count(b.deduct);
    r.time = Count(b.time);
    r.leadL = b.leadL != 0;
    r.cutLength = b.cutLength;
    r.thickness = b.thickness;
    r.unitPrice = b.unitPrice;
    r.piecePrice = b.piecePrice;
    r.other = b.other;
    r.added = std::move(added);
    r.partName = b.partName;
    r.material = b.material;
    r.issuer = b.issuer;
    r.remark = b.remark;
    r.otherText = b.otherText;
    return r;
}

std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // Zero-padded and fixed-width, so sorting added as text sorts by time, which the kDate key
    // depends on; the 19 characters fit the buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

FeeStore::~FeeStore() {
    // sqlite3_close_v2 on a null handle does nothing.
    sqlite3_close_v2(db_);
}

std::unique_ptr<FeeStore> FeeStore::Open(const std::filesystem::path& path,
                                         const std::u16string& /*password*/) {
    if (path.empty())
        return nullptr;
    // A new file is the user's alone; an existing one is opened as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The descriptor only creates the file and is closed at once; EEXIST means an existing file,
    // and any other error ends the open.
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST)
        return nullptr;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE the file must exist, which the step above makes sure of; NOFOLLOW
    // refuses a symbolic link here as well.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeout);
    // Registered before the schema and any COLLATE utf16 query, and for UTF16LE so CompareUtf16
    // receives 16-bit units.
    sqlite3_create_collation_v2(db, "utf16", SQLITE_UTF16LE, nullptr, CompareUtf16, nullptr);
    std::unique_ptr<FeeStore> store(new FeeStore(db));
    // foreign_keys holds only per connection, so it is set on each open; on failure the returned
    // null destroys store, which closes the handle.
    if (!store->Exec("PRAGMA foreign_keys = ON") || !store->Exec(kSchema))
        return nullptr;
    return store;
}

bool FeeStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::vector<Customer> FeeStore::Customers() {
    std::vector<Customer> out;
    // A failed prepare gives an empty list.
    Statement s(db_, "SELECT id, name, method FROM customer ORDER BY id");
    while (s.Step())
        out.push_back({s.Int(0), s.Text16(1), static_cast<int>(s.Int(2))});
    return out;
}

std::optional<Customer> FeeStore::FindCustomer(const std::u16string& name) {
    Statement s(db_, "SELECT id, name, method FROM customer WHERE name = ?1");
    if (!s.Bind(1, name).Step())
        return std::nullopt;
    return Customer{s.Int(0), s.Text16(1), static_cast<int>(s.Int(2))};
}

AddResult FeeStore::AddRecord(const std::u16string& customer, int method, const FeeRecord& r,
                              const std::function<bool()>& confirmMethodChange) {
    // size() counts UTF-16 code units, so one character outside the Basic Multilingual Plane
    // already counts as two.
    if (customer.size() < 2)
        return AddResult::kNameTooShort;
    if (method != wedm::fee::kByHours && method != wedm::fee::kByArea)
        return AddResult::kFailed;
    // Asked before the transaction, so no other instance waits on the question.
    const std::optional<Customer> known = FindCustomer(customer);
    const bool change = known && known->method != method;
    // A missing callback counts as a refusal.
    if (change && !(confirmMethodChange && confirmMethodChange()))
        return AddResult::kMethodRefused;

    Transaction transaction(db_);
    if (!transaction.begun())
        return AddResult::kFailed;
    Statement find(db_, "SELECT id, method FROM customer WHERE name = ?1");
    int64_t id = 0;
    if (find.Bind(1, customer).Step()) {
        id = find.Int(0);
        // Read again inside the transaction. If another instance added the customer with a
        // different method, or changed it, while none was confirmed here, change is false and the
        // add fails. If it now matches, nothing is dropped.
        if (find.Int(1) != method) {
            if (!change)
                return AddResult::kFailed;  // changed meanwhile by another instance
            Statement drop(db_, "DELETE FROM fee WHERE customer = ?1");
            Statement update(db_, "UPDATE customer SET method = ?1 WHERE id = ?2");
            if (!drop.Bind(1, id).Run() ||
                !update.Bind(1, static_cast<int64_t>(method)).Bind(2, id).Run())
                return AddResult::kFailed;
        }
    } else {
        Statement add(db_, "INSERT INTO customer(name, method) VALUES(?1, ?2)");
        if (!add.Bind(1, customer).Bind(2, static_cast<int64_t>(method)).Run())
            return AddResult::kFailed;
        // Read right after the insert, on this connection and inside the same transaction.
        id = sqlite3_last_insert_rowid(db_);
    }
    Statement insert(
        db_,
        "INSERT INTO fee(customer, thumb, copies, threadings, deduct, time, leadl, cut_length, "
        "thickness, unit_price, piece_price, other, added, part_name, material, issuer, remark, "
        "other_text) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
        "?16, ?17, ?18)");
    // The placeholders follow the column list above; leadL is stored as 0 or 1.
    insert.Bind(1, id).BindBlob(2, ThumbBytes(r.thumb));
    insert.Bind(3, static_cast<int64_t>(r.copies)).Bind(4, static_cast<int64_t>(r.threadings));
    insert.Bind(5, static_cast<int64_t>(r.deduct)).Bind(6, static_cast<int64_t>(r.time));
    insert.Bind(7, static_cast<int64_t>(r.leadL ? 1 : 0)).Bind(8, r.cutLength);
    insert.Bind(9, r.thickness).Bind(10, r.unitPrice).Bind(11, r.piecePrice).Bind(12, r.other);
    insert.Bind(13, r.added).Bind(14, r.partName).Bind(15, r.material).Bind(16, r.issuer);
    insert.Bind(17, r.remark).Bind(18, r.otherText);
    // A failed insert returns before Commit, so the destructor also rolls back a customer added or
    // a method changed above.
    if (!insert.Run() || !transaction.Commit())
        return AddResult::kFailed;
    return AddResult::kStored;
}

bool FeeStore::DeleteCustomer(int64_t customerId) {
    Transaction transaction(db_);
    // The fee rows are deleted here directly rather than through the cascade.
    Statement fees(db_, "DELETE FROM fee WHERE customer = ?1");
    Statement customer(db_, "DELETE FROM customer WHERE id = ?1");
    return transaction.begun() && fees.Bind(1, customerId).Run() &&
           customer.Bind(1, customerId).Run() && sqlite3_changes(db_) == 1 && transaction.Commit();
}

bool FeeStore::DeleteFees(int64_t customerId, std::span<const int64_t> ids) {
    Transaction transaction(db_);
    // One prepared statement serves every id. The customer condition means an id of another
    // customer deletes nothing and still counts as success. An empty span commits an empty
    // transaction and returns true.
    Statement drop(db_, "DELETE FROM fee WHERE id = ?1 AND customer = ?2");
    if (!transaction.begun() || !drop.ok())
        return false;
    for (int64_t id : ids) {
        drop.Reset();
        if (!drop.Bind(1, id).Bind(2, customerId).Run())
            return false;
    }
    return transaction.Commit();
}

int64_t FeeStore::CountFees(int64_t customerId) {
    Statement s(db_, "SELECT count(*) FROM fee WHERE customer = ?1");
    // 0 also when the query cannot be prepared.
    return s.Bind(1, customerId).Step() ? s.Int(0) : 0;
}

std::vector<int64_t> FeeStore::FeeIds(int64_t customerId, int method, SortColumn column,
                                      bool ascending) {
    const std::string order = ascending ? " ASC" : " DESC";
    // The id tie-break fixes the order of equal keys, e.g. "ORDER BY copies DESC, id ASC"; a
    // failed prepare gives no ids.
    Statement s(db_, "SELECT id FROM fee WHERE customer = ?1 ORDER BY " + SortKey(column, method) +
                         order + ", id ASC");
    std::vector<int64_t> ids;
    s.Bind(1, customerId);
    while (s.Step())
        ids.push_back(s.Int(0));
    return ids;
}

std::vector<FeeRecord> FeeStore::LoadFees(std::span<const int64_t> ids, bool withThumbnails) {
    std::string sql = std::string("SELECT ") + kRecordColumns;
    if (withThumbnails)
        sql += ", thumb";
    sql += " FROM fee WHERE id = ?1";
    Statement s(db_, sql);
    std::vector<FeeRecord> out;
    out.reserve(ids.size());
    for (int64_t id : ids) {
        s.Reset();
        // Ids with no row are skipped, so the result can be shorter than ids and positions need
        // not line up.
        if (!s.Bind(1, id).Step())
            continue;
        out.push_back(ReadRecord(s));
        if (withThumbnails)
            out.back().thumb = ThumbOf(s.Blob(17));
    }
    return out;
}

double FeeStore::TotalPrice(int64_t customerId, int method) {
    // SQLite's total() gives 0.0 when the customer has no rows; a method other than kByArea is
    // priced by hours.
    Statement s(db_, "SELECT total(" + PriceExpression(method) + ") FROM fee WHERE customer = ?1");
    return s.Bind(1, customerId).Step() ? s.Real(0) : 0.0;
}

}  // namespace fendra
