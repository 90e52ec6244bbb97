#pragma once
// Format texts that come from settings (the multi-cut text, the ISO slots) are outside
// input: this formatter accepts only integer and fixed-point conversions, each taking the
// next argument converted to its own type, and refuses anything else.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace vostel {

using FormatArg = std::variant<int64_t, double>;

// The formatted text, or nothing when the format holds a conversion other than
// %d %i %ld %li %f %lf (with flags, width and precision) and %%, or more conversions than
// arguments.
std::optional<std::u16string> FormatText(std::u16string_view format,
                                         std::span<const FormatArg> args);

// snprintf-style formatting of program-made texts under the C numeric locale.
std::u16string Ascii(std::string_view text);
std::string FormatNumber(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vostel
