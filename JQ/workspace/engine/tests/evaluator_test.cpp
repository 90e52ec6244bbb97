// Typed arithmetic: precedence and grouping, the functions in degrees, the
// radians prefix, the divisor-first ratio and the error codes.

#include <gtest/gtest.h>

#include <string>

#include "JQ/model/geometry.h"
#include "JQ/workspace/engine/evaluator.h"

namespace jq {
namespace {

// One input string and the value `Evaluate` must return for it with no error set.
struct Case {
    const char* text;
    double value;
};

// Each row pins one rule with its own numbers. "6:3" gives 0.5 because the divisor comes first
// (3/6). "12:3*2" runs left to right as 3/12 = 0.25, then *2 = 0.5. "2^3^2" is 2^9 = 512, so power
// groups from the right. "-2^2" is -4, so the sign binds looser than the power. "SQRTSQRT16"
// applies SQRT twice: 16 → 4 → 2.
TEST(EvaluatorTest, Values) {
    const Case cases[] = {
        {"2^3", 8.0},
        {"SQRT16", 4.0},
        {"COS60", 0.5},
        {"SIN30", 0.5},
        {"TAN45", 1.0},
        {"TAN180", 0.0},
        {"ASIN0.5", 30.0},
        {"ACOS0", 90.0},
        {"ATAN1", 45.0},
        {"ATAN0", 0.0},
        {"ATAN-1", -45.0},
        {"6:3", 0.5},
        {"8/2*2", 8.0},
        {"5-1+1", 5.0},
        {"1-2-3", -4.0},
        {"2*3+4*5", 26.0},
        {"2+3*4^2", 50.0},
        {"2^3^2", 512.0},
        {"2^-1", 0.5},
        {"-2^2", -4.0},
        {"12:3*2", 0.5},
        {"(1+2)*(3+4)", 21.0},
        {"{[(1+1)*2]+1}*2", 10.0},
        {"SIN-30", -0.5},
        {"SIN(30+15)*SIN(30+15)", 0.5},
        {"SIN30^2", 0.25},
        {"SQRTSQRT16", 2.0},
        {"A90", kPi / 2.0},
        {"A-90", -kPi / 2.0},
        {"-5", -5.0},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"--3", 3.0},
        {"10--5", 15.0},
        {"1/3*3", 1.0},
        {"SQRT(0.3-0.1*3)", 0.0},
        // Blanks around numbers, operators and brackets.
        {"1 + 2", 3.0},
        {"  8 / 2 * 2  ", 8.0},
        {"( 1 + 2 ) * 3", 9.0},
        {"\t2 ^ 3", 8.0},
        {"SIN 30", 0.5},
        {"- 5", -5.0},
        {"6 : 3", 0.5},
        // Exponent numbers.
        {"1E5", 100000.0},
        {"2.5E-3", 0.0025},
        {"1E+2", 100.0},
        {".5E1", 5.0},
        {"1E5 + 1", 100001.0},
        {"2E2*2", 400.0},
        {"SQRT1E4", 100.0},
    };
    for (const Case& c : cases) {
        // Seeding a non-zero code before each call means a pass proves `Evaluate` itself sets
        // `evalError` to 0 on success, rather than inheriting 0 from the previous case.
        evalError = 99;
        const double value = Evaluate(c.text);
        EXPECT_EQ(evalError, 0) << c.text;
        // The tolerance absorbs rounding in the degree functions and in cases such as "1/3*3" and
        // "SQRT(0.3-0.1*3)", where exact equality could fail.
        EXPECT_NEAR(value, c.value, 1e-12) << c.text;
    }
}

// One input string and the `eval_error` code `Evaluate` must leave in `evalError` for it.
struct ErrorCase {
    const char* text;
    std::int32_t error;
};

// A divisor of 1e-10 already counts as division by zero, not just an exact 0. Blanks inside a
// number, name or exponent ("1 E5", "S IN30") are illegal, although blanks between tokens are
// allowed.
TEST(EvaluatorTest, Errors) {
    const ErrorCase cases[] = {
        {"TAN90", eval_error::kInvalidArgument},
        {"TAN-90", eval_error::kInvalidArgument},
        {"TAN(180+90)", eval_error::kInvalidArgument},
        {"ASIN2", eval_error::kInvalidArgument},
        {"ACOS-1.5", eval_error::kInvalidArgument},
        {"SQRT-4", eval_error::kInvalidArgument},
        {"(-8)^0.5", eval_error::kInvalidArgument},
        {"1/0", eval_error::kDivisionByZero},
        {"1/0.0000000001", eval_error::kDivisionByZero},
        {"0:5", eval_error::kDivisionByZero},
        {"0^-1", eval_error::kDivisionByZero},
        {"1/(2-2)", eval_error::kDivisionByZero},
        {"(1+2", eval_error::kBrackets},
        {"1+2)", eval_error::kBrackets},
        {"(1+2]", eval_error::kBrackets},
        {"{[1+2}]", eval_error::kBrackets},
        {"X1", eval_error::kIllegalCharacter},
        {"1X", eval_error::kIllegalCharacter},
        {"D20", eval_error::kIllegalCharacter},
        {"", eval_error::kIllegalCharacter},
        {"5*", eval_error::kIllegalCharacter},
        {"*5", eval_error::kIllegalCharacter},
        {"1..2", eval_error::kIllegalCharacter},
        {".", eval_error::kIllegalCharacter},
        {"1 2", eval_error::kIllegalCharacter},
        {"1.5 .5", eval_error::kIllegalCharacter},
        {"S IN30", eval_error::kIllegalCharacter},
        {"1E", eval_error::kIllegalCharacter},
        {"1E+", eval_error::kIllegalCharacter},
        {"1E5X", eval_error::kIllegalCharacter},
        {"1 E5", eval_error::kIllegalCharacter},
        {"E5", eval_error::kIllegalCharacter},
        {"1E999", eval_error::kIllegalCharacter},
        {"SIN", eval_error::kIllegalCharacter},
        {"ALL", eval_error::kIllegalCharacter},
        {"(1 2)", eval_error::kIllegalCharacter},
        // The first error wins: the bracket is never reached.
        {"1/0+(2", eval_error::kDivisionByZero},
    };
    for (const ErrorCase& c : cases) {
        const double value = Evaluate(c.text);
        EXPECT_EQ(evalError, c.error) << c.text;
        // On every error the returned value is 0.0, so a caller reading only the value cannot tell
        // "0" from a failure and must check `evalError`.
        EXPECT_EQ(value, 0.0) << c.text;
    }
}

// Either 5000 nested brackets or 5000 leading signs must end with an error code rather than
// unbounded recursion. The 40-deep case below still evaluates to 7, so the depth limit lies
// between 40 and 5000.
TEST(EvaluatorTest, DeepNestingIsRefusedNotOverflowed) {
    const std::string open(5000, '(');
    const std::string close(5000, ')');
    Evaluate(open + "1" + close);
    EXPECT_EQ(evalError, eval_error::kIllegalCharacter);
    Evaluate(std::string(5000, '-') + "1");
    EXPECT_EQ(evalError, eval_error::kIllegalCharacter);

    EXPECT_EQ(Evaluate(std::string(40, '(') + "7" + std::string(40, ')')), 7.0);
    EXPECT_EQ(evalError, 0);
}

}  // namespace
}  // namespace jq
