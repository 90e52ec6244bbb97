#pragma once
// Arithmetic of typed numbers: every coordinate or value typed on the command
// line may be an expression. The text arrives in upper case with its mode
// prefix removed.
//
// Grammar, with the usual precedence and left-to-right grouping:
//   sum     = product { ("+" | "-") product }
//   product = signed { ("*" | "/" | ":") signed }      a:b is b / a
//   signed  = { "+" | "-" } power
//   power   = operand [ "^" signed ]                   right to left
//   operand = number | ("(" | "[" | "{") sum matching bracket
//           | function { "+" | "-" } operand
// Functions: SIN, COS, TAN take degrees; ASIN, ACOS, ATAN give degrees; SQRT;
// A turns degrees into radians (A90 is pi / 2). Numbers may have an exponent
// (1E5, 2.5E-3); blanks may stand around numbers, operators and brackets.

#include <cstdint>
#include <string_view>

namespace jq {

// Error codes of typed input; the command-line pane shows their messages.
namespace eval_error {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kInvalidArgument = 1;  // TAN90, ASIN2, SQRT-1
constexpr std::int32_t kDivisionByZero = 2;
constexpr std::int32_t kBrackets = 5;
constexpr std::int32_t kMissingPart = 10;  // a point without its y part
constexpr std::int32_t kIllegalCharacter = 11;
}  // namespace eval_error

// The code of the last evaluation (and of the pane's own checks).
extern std::int32_t evalError;

// The value of the expression; 0 with evalError set when it cannot be
// computed. Resets evalError first.
double Evaluate(std::string_view text);

}  // namespace jq
