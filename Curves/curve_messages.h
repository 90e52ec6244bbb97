#pragma once
// Refusal texts more than one generator shows.

namespace curves {

// Values that make no curve: the tolerance, numbers that are no number, sizes so large that
// the sampling would stall the program.
inline constexpr char16_t kParameterError[] = u"参数错误!   ";

}  // namespace curves
