#pragma once
// Refusal texts more than one generator shows.

#include <cstdint>
#include <string>

namespace curves {

// Values that make no curve: the tolerance, numbers that are no number, sizes so large that
// the sampling would stall the program.
inline constexpr char16_t kParameterError[] = u"参数错误!   ";

// The dialog framework's refusal of a count that is not a positive integer.
inline constexpr char16_t kPositiveIntegerPrompt[] = u"请输入一个正整数。";

// The dialog framework's refusal of a count outside low to high:
// "请输入一个 <low> 至 <high> 之间的整数。".
std::u16string CountRangePrompt(uint32_t low, uint32_t high);

}  // namespace curves
