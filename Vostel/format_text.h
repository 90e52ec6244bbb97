#pragma once
// Format texts that come from settings (the multi-cut text, the ISO slots) are outside
// input: they go through the suite's one checked formatter (wedm/checked_format.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace vostel {

using FormatArg = std::variant<int64_t, double>;

// The formatted text, or nothing when the format is refused by wedm::FormatChecked's rules.
std::optional<std::u16string> FormatText(std::u16string_view format,
                                         std::span<const FormatArg> args);

// snprintf-style formatting of program-made texts under the C numeric locale.
std::u16string Ascii(std::string_view text);
std::string FormatNumber(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vostel
