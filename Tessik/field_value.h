#pragma once
// One field value as it passes in and out of the settings database: null, a boolean, an
// unsigned byte, a 16- or 32-bit integer, a double or a text.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace wedm {

class FieldValue {
  public:
    enum class Kind : uint8_t { Null, Boolean, Byte, Short, Long, Double, Text };

    FieldValue() = default;
    FieldValue(bool value) : kind_(Kind::Boolean), number_(value ? 1.0 : 0.0) {}
    FieldValue(uint8_t value) : kind_(Kind::Byte), number_(value) {}
    FieldValue(int16_t value) : kind_(Kind::Short), number_(value) {}
    FieldValue(int32_t value) : kind_(Kind::Long), number_(value) {}
    FieldValue(double value) : kind_(Kind::Double), number_(value) {}
    FieldValue(std::u16string text) : kind_(Kind::Text), text_(std::move(text)) {}
    FieldValue(const char16_t* text) : kind_(text ? Kind::Text : Kind::Null) {
        if (text) {
            text_ = text;
        }
    }

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsText() const { return kind_ == Kind::Text; }
    bool IsNumber() const { return kind_ != Kind::Null && kind_ != Kind::Text; }

    // The numeric value; a text holding a number gives that number, any other text and
    // null give 0.
    double ToDouble() const {
        if (kind_ == Kind::Text) {
            double parsed = 0.0;
            return ParseNumber(text_, parsed) ? parsed : 0.0;
        }
        return number_;
    }
    // The value as a 32-bit integer: doubles round to the nearest, values beyond the range
    // stop at its ends.
    int32_t ToLong() const {
        const double v = std::nearbyint(ToDouble());
        if (!(v > -2147483648.0)) {
            return v < 0 ? INT32_MIN : 0;
        }
        if (v > 2147483647.0) {
            return INT32_MAX;
        }
        return static_cast<int32_t>(v);
    }
    bool ToBool() const {
        if (kind_ == Kind::Text) {
            return !text_.empty() && ToDouble() != 0.0;
        }
        return number_ != 0.0;
    }
    // Numbers as their shortest exact decimal text, booleans as "True" or "False".
    std::u16string ToText() const {
        switch (kind_) {
            case Kind::Null:
                return {};
            case Kind::Text:
                return text_;
            case Kind::Boolean:
                return number_ != 0.0 ? u"True" : u"False";
            default:
                break;
        }
        char buffer[40];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number_);
        return std::u16string(buffer, result.ptr);
    }
    void Clear() {
        kind_ = Kind::Null;
        number_ = 0.0;
        text_.clear();
    }

    // A whole text (blanks around it allowed) read as a decimal number.
    static bool ParseNumber(const std::u16string& text, double& out) {
        std::string ascii;
        for (char16_t c : text) {
            if (c > 0x7F) {
                return false;
            }
            ascii.push_back(static_cast<char>(c));
        }
        const size_t first = ascii.find_first_not_of(' ');
        const size_t last = ascii.find_last_not_of(' ');
        if (first == std::string::npos) {
            return false;
        }
        const char* begin = ascii.data() + first;
        const char* end = ascii.data() + last + 1;
        if (*begin == '+') {
            ++begin;
        }
        const auto result = std::from_chars(begin, end, out);
        return result.ec == std::errc() && result.ptr == end;
    }

    friend bool operator==(const FieldValue& a, const FieldValue& b) {
        return a.kind_ == b.kind_ && a.number_ == b.number_ && a.text_ == b.text_;
    }

  private:
    Kind kind_ = Kind::Null;
    double number_ = 0.0;
    std::u16string text_;
};

// Field types of CAdoDatabase::CreateField, numbered as the Access engine numbers them.
namespace dao {
constexpr short dbBoolean = 1;
constexpr short dbByte = 2;
constexpr short dbInteger = 3;
constexpr short dbLong = 4;
constexpr short dbSingle = 6;
constexpr short dbDouble = 7;
constexpr short dbText = 10;
constexpr short dbMemo = 12;
}  // namespace dao

}  // namespace wedm
