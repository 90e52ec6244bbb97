#pragma once
// The text the operator is shown for a system error number: Chinese, whatever the locale, as
// every text of the suite is.

#include <string>

namespace wedm {

std::u16string SystemErrorText(int error);

}  // namespace wedm
