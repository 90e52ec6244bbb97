#pragma once
// What the fee list shows of one record: its column texts by the customer's fee method, its
// small picture, and the window title with the sum of the checked prices.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Fendra/fee_store.h"

namespace fendra {

inline constexpr int kColumnCount = 13;
inline constexpr int kCheckColumn = 0;
inline constexpr int kThumbColumn = 2;

// Header texts; the check box and thumbnail columns have none.
std::array<std::u16string_view, kColumnCount> ColumnHeaders(int method);
std::array<std::u16string, kColumnCount> RowTexts(const FeeRecord& record, int method);
// "YYYYMMDD" of a record's local date.
std::u16string DateDigits(const std::string& added);

// The thumbnail shrunk by four each way: a picture pixel is white only when all sixteen
// pixels under it are, so thin black lines survive. Rows of ceil(W / 16) × 2 bytes. A
// thumbnail lower or narrower than four pixels gives an empty picture.
wedm::fee::Thumb ReduceThumbnail(const wedm::fee::Thumb& thumb);

// The title with the total: " [%1.3lf]" after the caption while the total is 0.01 or more.
std::u16string TitleWithTotal(std::u16string_view title, double total);

}  // namespace fendra
