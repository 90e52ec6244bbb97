#pragma once
// Numbers in the sprocket dialog's edit boxes: doubles shown as "%lg" and read back as "%lf",
// counts shown and read as "%d", all independent of the locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace chain {

std::string FormatDouble(double value);
std::string FormatCount(int32_t value);

// A leading finite number after optional blanks; false, value untouched, when there is none.
bool ParseDouble(std::string_view text, double& value);

// A leading signed decimal integer after optional blanks, as "%d" reads it; false, value
// untouched, when there is none or it does not fit.
bool ParseCount(std::string_view text, int32_t& value);

}  // namespace chain
