#pragma once
// Reads numbers out of a record line as the C library's formatted input does
// with " %lf" and " %ld" (leading white space skipped), independent of the
// locale. Reals follow the rule of every reader of drawing and code text
// (wedm::ReadReal); an integer that does not fit is not read.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wedm/real_text.h"

namespace wedm {

class TextScanner {
  public:
    explicit TextScanner(std::u16string_view text) : text_(text) {}

    void SkipWhiteSpace() {
        while (pos_ < text_.size() && IsWhiteSpace(text_[pos_])) {
            ++pos_;
        }
    }
    // White space, then exactly `c`.
    bool Literal(char16_t c) {
        SkipWhiteSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // A real as " %lf" reads it: a value too small for a double is zero, one too large an
    // infinity, "inf" and "nan" are read too. False when no number starts here.
    bool Double(double& value) {
        SkipWhiteSpace();
        std::string spelled;
        for (std::size_t at = pos_; at < text_.size() && IsNumberChar(text_[at]); ++at) {
            spelled.push_back(static_cast<char>(text_[at]));
        }
        const std::size_t used = wedm::ReadReal(spelled, value);
        pos_ += used;
        return used > 0;
    }
    bool Int32(std::int32_t& value) {
        SkipWhiteSpace();
        std::size_t start = pos_;
        if (start < text_.size() && text_[start] == u'+') {
            ++start;
        }
        std::string digits;
        std::size_t end = start;
        if (end < text_.size() && text_[end] == u'-') {
            digits.push_back('-');
            ++end;
        }
        while (end < text_.size() && text_[end] >= u'0' && text_[end] <= u'9' &&
               digits.size() < kMaxDigits) {
            digits.push_back(static_cast<char>(text_[end++]));
        }
        std::int32_t parsed = 0;
        const auto [stop, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        if (error != std::errc() || stop != digits.data() + digits.size()) {
            return false;
        }
        pos_ = end;
        value = parsed;
        return true;
    }
    // The next character that is not white space, or 0 at the end.
    char16_t NextNonBlank() {
        SkipWhiteSpace();
        return pos_ < text_.size() ? text_[pos_++] : u'\0';
    }
    std::u16string_view Rest() const { return text_.substr(pos_); }

  private:
    static constexpr std::size_t kMaxDigits = 400;

    static bool IsWhiteSpace(char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
    }
    // What a real may be spelled with, "-nan(ind)" and "Infinity" among them.
    static bool IsNumberChar(char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
               c == u'.' || c == u'-' || c == u'+' || c == u'(' || c == u')' || c == u'_';
    }

    std::u16string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace wedm
