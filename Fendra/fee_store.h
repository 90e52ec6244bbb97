#pragma once
// The customer and fee database User.mdb, an SQLite file: customers with their fee method
// in one table, every job's fee record in another, each row with its own id. Every value is
// bound as a parameter and no statement is ever built from a customer's or a job's text.
// Several instances of the program may use the file at once; each waits for the others'
// writes. Members report failures through their results and never throw.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wedm/fee_arithmetic.h"
#include "wedm/fee_handoff.h"

namespace fendra {

inline constexpr char kDatabaseName[] = "User.mdb";
// Milliseconds a statement waits for another instance's write.
inline constexpr int kBusyTimeout = 5000;

struct Customer {
    int64_t id = 0;
    std::u16string name;
    int method = 0;
};

// One job as the fee list shows it.
struct FeeRecord {
    int64_t id = 0;
    wedm::fee::Thumb thumb;
    uint32_t copies = 0;
    uint32_t threadings = 0;
    uint32_t deduct = 0;  // threadings not charged, or small holes
    uint32_t time = 0;    // hour index
    bool leadL = false;
    double cutLength = 0.0;
    double thickness = 0.0;
    double unitPrice = 0.0;
    double piecePrice = 0.0;
    double other = 0.0;
    std::string added;  // local time, "YYYY-MM-DD HH:MM:SS"
    std::u16string partName;
    std::u16string material;
    std::u16string issuer;
    std::u16string remark;
    std::u16string otherText;

    wedm::fee::FeeTerms Terms(int method) const;
};

// The record a hand-off block describes, added at the given local time.
FeeRecord RecordOf(const wedm::fee::Block& block, std::string added);
// The local date and time now, as records keep it.
std::string LocalTimeNow();

enum class AddResult {
    kStored,
    kNameTooShort,   // fewer than two characters
    kMethodRefused,  // the customer keeps another fee method
    kFailed,
};

// Orders of the fee list: by its column, each with the key the customer's method gives it.
enum class SortColumn {
    kNone = 0,
    kDate = 1,
    kName = 3,
    kFirst = 4,
    kSecond = 5,
    kThird = 6,
    kCopies = 7,
    kPrice = 8,
    kIssuer = 9,
    kMaterial = 10,
    kRemark = 11,
    kOtherText = 12,
};

class FeeStore {
  public:
    ~FeeStore();
    FeeStore(const FeeStore&) = delete;
    FeeStore& operator=(const FeeStore&) = delete;

    // Opens the database, making it (mode 0600) with its tables when it is missing. The
    // password is the database's setting; an SQLite file has none and it is not used.
    static std::unique_ptr<FeeStore> Open(const std::filesystem::path& path,
                                          const std::u16string& password);

    std::vector<Customer> Customers();
    std::optional<Customer> FindCustomer(const std::u16string& name);

    // Stores a job for the customer, adding the customer when new. A customer with another
    // fee method is changed over only when confirm agrees, which drops the old records; the
    // change and the new record are one transaction.
    AddResult AddRecord(const std::u16string& customer, int method, const FeeRecord& record,
                        const std::function<bool()>& confirmMethodChange);
    // The customer and every record of it, in one transaction.
    bool DeleteCustomer(int64_t customerId);
    // The customer's records of these ids, in one transaction.
    bool DeleteFees(int64_t customerId, std::span<const int64_t> ids);

    int64_t CountFees(int64_t customerId);
    // The ids of a customer's records in list order; with kNone in the order they were added.
    std::vector<int64_t> FeeIds(int64_t customerId, int method, SortColumn column, bool ascending);
    // The records of these ids in the given order (missing ones left out); thumbnails only
    // when asked.
    std::vector<FeeRecord> LoadFees(std::span<const int64_t> ids, bool withThumbnails);
    // Sum of the prices of all the customer's records.
    double TotalPrice(int64_t customerId, int method);

  private:
    explicit FeeStore(sqlite3* db) : db_(db) {}
    bool Exec(const char* sql);

    sqlite3* db_;
};

}  // namespace fendra
