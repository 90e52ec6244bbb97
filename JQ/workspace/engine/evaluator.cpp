/*
 * Evaluates typed arithmetic text by recursive descent. Evaluate builds a Parser over the text,
 * and Run reads one Sum and then refuses any leftover character. Sum, Product, Signed, Power and
 * Operand each handle one precedence level and call the next tighter one, while Bracket re-enters
 * Sum for a nested expression. Fail keeps only the first failure in error_, and each loop stops
 * once it is set, so no later text is read and Run returns 0. A depth counter shared by Signed and
 * Bracket bounds the recursion, and the final code is copied into the global evalError.
 */
#include "JQ/workspace/engine/evaluator.h"

#include <charconv>
#include <cmath>

#include "JQ/model/geometry.h"

namespace jq {

// Evaluate overwrites it after each run with that run's code, which is kNone on success.
std::int32_t evalError = eval_error::kNone;

namespace {

// Multiplying by it turns degrees into radians, and dividing by it turns the inverse functions'
// radians back into degrees.
constexpr double kDegree = kPi / 180.0;
// Divisors nearer zero than this count as zero.
constexpr double kSmallestDivisor = 1e-9;
// Deeper nesting than any hand-typed expression; keeps the recursion bounded.
constexpr int kMaxDepth = 200;

enum class Function { kSin, kCos, kTan, kAsin, kAcos, kAtan, kSqrt, kRadians };

// Pairs a spelled name with its function for the prefix match in Operand.
struct FunctionName {
    std::string_view name;
    Function function;
};

// Longer names first, so that ATAN is not read as A followed by TAN.
constexpr FunctionName kFunctions[] = {
    {"ATAN", Function::kAtan}, {"ASIN", Function::kAsin}, {"ACOS", Function::kAcos},
    {"SQRT", Function::kSqrt}, {"SIN", Function::kSin},   {"COS", Function::kCos},
    {"TAN", Function::kTan},   {"A", Function::kRadians},
};

// Holds the text, a read position and the first error. Each grammar method moves pos_ past what it
// reads and returns its value, or 0 once an error is set.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Parses the whole text as one sum. If reading stops on a closing bracket, that bracket had no
    // opener and the result is kBrackets; any other leftover is kIllegalCharacter. For example,
    // "2)" reads 2, then stops at ')' and fails with kBrackets.
    double Run() {
        const double value = Sum();
        if (error_ == 0 && pos_ < text_.size()) {
            const char c = text_[pos_];
            Fail(c == ')' || c == ']' || c == '}' ? eval_error::kBrackets
                                                  : eval_error::kIllegalCharacter);
        }
        // A failed parse yields 0 rather than a partial value.
        return error_ == 0 ? value : 0.0;
    }

    std::int32_t error() const { return error_; }

  private:
    // The next character that is no blank: blanks may stand around numbers, operators and
    // brackets, never inside a number or a function's name.
    char Peek() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
        }
        return Here();
    }
    // The character at the position itself, blank or not.
    char Here() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Keeps only the first code, so the outer levels that unwind after an inner failure do not
    // overwrite it. It always returns 0, so callers can return its result directly.
    double Fail(std::int32_t code) {
        if (error_ == 0) {
            error_ = code;
        }
        return 0.0;
    }

    double Sum() {
        double value = Product();
        // Peek skips blanks before each test, so "1 + 2" reads like "1+2". The operator is
        // consumed before its right operand is read, and the loop groups left to right: 5-2-1 is
        // (5-2)-1 = 2.
        while (error_ == 0 && (Peek() == '+' || Peek() == '-')) {
            const char op = text_[pos_++];
            const double right = Product();
            value = op == '+' ? value + right : value - right;
        }
        return value;
    }

    double Product() {
        double value = Signed();
        while (error_ == 0 && (Peek() == '*' || Peek() == '/' || Peek() == ':')) {
            const char op = text_[pos_++];
            const double right = Signed();
            // Stops before combining, so a half-read operand never reaches the division check.
            if (error_ != 0) {
                break;
            }
            if (op == '*') {
                value *= right;
                continue;
            }
            // a:b is a ratio written divisor first.
            const double divisor = op == '/' ? right : value;
            const double dividend = op == '/' ? value : right;
            // Divisors this close to zero fail as division by zero, for example 1/1E-10, and the
            // loop ends at once.
            if (std::fabs(divisor) < kSmallestDivisor) {
                return Fail(eval_error::kDivisionByZero);
            }
            value = dividend / divisor;
        }
        return value;
    }

    // Leading signs, then a power, or only an operand where a function's
    // argument is read (SIN-30^2 squares the sine).
    double Signed(bool power = true) {
        // Every nested sign re-enters Signed, so a long run of signs deepens the recursion. Beyond
        // kMaxDepth the text is refused as an illegal character.
        if (++depth_ > kMaxDepth) {
            return Fail(eval_error::kIllegalCharacter);
        }
        double value = 0.0;
        // Signs recurse, so any number of them may stack: --3 is 3 and -+3 is -3. The sign applies
        // after the power, so -2^2 is -(2^2) = -4.
        if (Peek() == '+' || Peek() == '-') {
            const char sign = text_[pos_++];
            value = Signed(power);
            value = sign == '-' ? -value : value;
        } else {
            // power is false only for a function's argument. The argument therefore ends at its
            // operand, and a following ^ applies to the function's result.
            value = power ? Power() : Operand();
        }
        --depth_;
        return value;
    }

    // The exponent is read by Signed, which itself reads a power, so powers group right to left:
    // 2^3^2 is 2^9 = 512, and 2^-1 is 0.5.
    double Power() {
        const double base = Operand();
        if (error_ != 0 || Peek() != '^') {
            return base;
        }
        ++pos_;
        const double exponent = Signed();
        if (error_ != 0) {
            return 0.0;
        }
        const double value = std::pow(base, exponent);
        // An infinite or NaN result fails. From a zero base, as in 0^-1, it counts as division by
        // zero. Otherwise it is an invalid argument, as with (-8)^0.5 or the overflow of 10^400.
        if (!std::isfinite(value)) {
            return Fail(base == 0.0 ? eval_error::kDivisionByZero : eval_error::kInvalidArgument);
        }
        return value;
    }

    double Operand() {
        const char c = Peek();
        // Each opening bracket must be closed by its own kind, so (1+2] fails.
        if (c == '(' || c == '[' || c == '{') {
            return Bracket(c == '(' ? ')' : c == '[' ? ']' : '}');
        }
        // A leading point is accepted, so .5 reads as 0.5.
        if ((c >= '0' && c <= '9') || c == '.') {
            return Number();
        }
        // Names are matched as prefixes in table order, starting at the first non-blank character.
        // The argument may follow after blanks or signs, as in SIN30, SIN -30 or A90.
        for (const FunctionName& f : kFunctions) {
            if (text_.substr(pos_).starts_with(f.name)) {
                pos_ += f.name.size();
                const double argument = Signed(false);
                return error_ == 0 ? Apply(f.function, argument) : 0.0;
            }
        }
        // Any other character fails here. This includes a lower-case letter, or the end of the
        // text where an operand is due, so an empty text fails.
        return Fail(eval_error::kIllegalCharacter);
    }

    // Called with pos_ on the opening bracket; Operand has already chosen the matching closing
    // kind.
    double Bracket(char closing) {
        if (++depth_ > kMaxDepth) {
            return Fail(eval_error::kIllegalCharacter);
        }
        ++pos_;
        const double value = Sum();
        if (error_ == 0) {
            if (Peek() == closing) {
                ++pos_;
            } else if (Peek() == '\0' || Peek() == ')' || Peek() == ']' || Peek() == '}') {
                Fail(eval_error::kBrackets);
            } else {
                Fail(eval_error::kIllegalCharacter);
            }
        }
        --depth_;
        return value;
    }

    // Digits with an optional point, then an optional exponent: E, a sign, digits (1E5,
    // 2.5E-3). An E without digits after it is left to the caller, which refuses it.
    double Number() {
        // Uses Here rather than Peek, so a blank ends the number: "1 2" reads 1 and leaves "2" for
        // Run to refuse.
        const std::size_t start = pos_;
        // Points are taken without being counted. In "1.2.3" from_chars stops after "1.2", and the
        // end check below then fails.
        while (IsDigit(Here()) || Here() == '.') {
            ++pos_;
        }
        if (Here() == 'E') {
            std::size_t exponent = pos_ + 1;
            if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) {
                ++exponent;
            }
            if (exponent < text_.size() && IsDigit(text_[exponent])) {
                pos_ = exponent;
                while (IsDigit(Here())) {
                    ++pos_;
                }
            }
        }
        double value = 0.0;
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        // The general format accepts both fixed and exponent forms over exactly the scanned range.
        // A range of only points fails through ec, and an out-of-range value such as 1E999 fails
        // through ec or the finiteness test.
        const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ec != std::errc() || end != last || !std::isfinite(value)) {
            return Fail(eval_error::kIllegalCharacter);
        }
        return value;
    }

    // Trigonometric arguments are in degrees, and inverse results are turned back into degrees:
    // SIN30 is 0.5 and ATAN1 is 45.
    double Apply(Function function, double argument) {
        switch (function) {
            case Function::kSin:
                return std::sin(argument * kDegree);
            case Function::kCos:
                return std::cos(argument * kDegree);
            case Function::kTan: {
                // TAN goes through SlopeOfAngle, and an angle whose slope is reported vertical,
                // such as TAN90, fails as an invalid argument.
                const Slope slope = SlopeOfAngle(argument * kDegree);
                if (slope.vertical) {
                    return Fail(eval_error::kInvalidArgument);
                }
                return slope.value;
            }
            case Function::kAsin:
            case Function::kAcos:
                // Arguments just outside [-1, 1] from rounding are clamped rather than refused, so
                // ACOS(1.0000000001) is ACOS1 = 0, while ASIN2 fails.
                if (std::fabs(argument) > 1.0 + kSmallestDivisor) {
                    return Fail(eval_error::kInvalidArgument);
                }
                argument = std::fmax(-1.0, std::fmin(1.0, argument));
                return (function == Function::kAsin ? std::asin(argument) : std::acos(argument)) /
                       kDegree;
            case Function::kAtan:
                return std::atan(argument) / kDegree;
            case Function::kSqrt:
                // Tiny negatives count as zero, so SQRT(-1E-12) is 0 while SQRT-1 fails.
                if (argument < -kSmallestDivisor) {
                    return Fail(eval_error::kInvalidArgument);
                }
                return std::sqrt(std::fmax(0.0, argument));
            // A90 is 90 times kDegree, about 1.5708.
            case Function::kRadians:
                return argument * kDegree;
        }
        // No enumerator reaches this line; it only keeps every path returning a value.
        return 0.0;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    // Nesting level, raised by Signed and Bracket and checked against kMaxDepth.
    int depth_ = 0;
    // Zero while parsing succeeds; every loop tests it before reading on.
    std::int32_t error_ = eval_error::kNone;
};

}  // namespace

// Each call builds a fresh parser, so no state carries over between evaluations except evalError,
// which receives this call's code.
double Evaluate(std::string_view text) {
    Parser parser(text);
    const double value = parser.Run();
    evalError = parser.error();
    return value;
}

}  // namespace jq
