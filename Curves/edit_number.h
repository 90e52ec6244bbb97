#pragma once
// Numbers in the curve dialogs' edit boxes: shown as "%lg" shows them and read back as "%lf"
// reads them, independent of the locale.

#include <string>
#include <string_view>

namespace curves {

// Six significant digits, the shorter of fixed and exponent form.
std::string FormatEditNumber(double value);

// Reads a leading number after optional blanks; false, value untouched, when there is none.
// Values that are no finite number are refused too: every loop of the generators counts
// towards them.
bool ParseEditNumber(std::string_view text, double& value);

// Reads a count the way a digits-only edit holds it: false when the text is not an unsigned
// integer (the range is the caller's to check).
bool ParseEditCount(std::string_view text, unsigned long& value);

}  // namespace curves
