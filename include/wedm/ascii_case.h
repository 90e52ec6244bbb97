#pragma once
// Comparing names without regard to the case of ASCII letters, as file extensions, DXF
// keywords and typed answers are compared; other characters must be equal.

#include <string_view>

namespace wedm {

template <typename Char>
constexpr Char AsciiLower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
constexpr bool EqualNoCaseOf(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
    return EqualNoCaseOf(a, b);
}

constexpr bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    return EqualNoCaseOf(a, b);
}

}  // namespace wedm
