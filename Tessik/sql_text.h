#pragma once
// Texts between the database class and SQLite: UTF-16 and UTF-8, and table and field names
// made safe to stand in a statement.

#include <optional>
#include <string>
#include <string_view>

namespace wedm::sqltext {

// Nothing for a text with an unpaired surrogate.
std::optional<std::string> ToUtf8(std::u16string_view text);
// Bytes that are not UTF-8 become U+FFFD.
std::u16string FromUtf8(std::string_view text);

// A table or field name as the Access engine allows it: 1 to 64 characters, no control
// characters, no '.', '!', '`', '[' or ']', no leading blank, and not one of SQLite's own.
bool IsValidName(std::string_view name);
// The name between double quotes, inner quotes doubled.
std::string QuoteName(std::string_view name);
// Names compare without regard to the case of ASCII letters, as SQLite compares them.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace wedm::sqltext
