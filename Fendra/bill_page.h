#pragma once
// A bill of the checked records from a template of the "Grand" folder: the head once, the
// row block per checked record, the tail, every text escaped.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Fendra/fee_store.h"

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

// Writes the page and its pictures into the runtime folder; the page's path, or empty.
std::filesystem::path WriteBill(std::u16string_view templateText, BillInput input);

}  // namespace fendra
