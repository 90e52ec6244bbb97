#pragma once
// A bill of the checked records from a template of the "Grand" folder: the head once, the
// row block per checked record, the tail, every text escaped.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Fendra/fee_store.h"
#include "wedm/fee_page.h"

namespace fendra {

struct LocalDate {
    int year = 0;
    int month = 0;
    int day = 0;
};
LocalDate Today();

struct BillInput {
    int method = 0;
    std::u16string customer;
    // The checked records in list order, and the list's last record (its values fill the
    // tail).
    std::vector<FeeRecord> checked;
    FeeRecord last;
    LocalDate today;
    // Writes a record's thumbnail as a picture and gives the name the page uses for it.
    std::function<std::u16string(const wedm::fee::Thumb&)> writePicture;
};

// The page, or nothing when no record is checked.
std::u16string BuildBill(std::u16string_view templateText, const BillInput& input);

// The bills of one run in the runtime folder: page and picture numbers grow through the run,
// the newest few bills stay for the browser, and every one is removed when the run ends.
class BillFiles {
  public:
    static constexpr size_t kKeptBills = 5;

    // Writes the page and its pictures; the page's path, or empty when no record is checked
    // or a file could not be written (then nothing of that bill is left).
    std::filesystem::path Write(std::u16string_view templateText, BillInput input);

  private:
    int nextPage_ = 1;
    int nextPicture_ = 0;
    wedm::fee::PageFiles files_{kKeptBills};
};

}  // namespace fendra
