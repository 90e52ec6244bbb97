// Typed points in every form, typed values with their prefixes, the check
// that a point has both parts, "?" and the locale-free number texts.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "JQ/workspace/engine/evaluator.h"
#include "JQ/workspace/engine/typed_input.h"
#include "wedm/number_text.h"

namespace jq {
namespace {

// Builds a readable trace from UTF-16 text. ASCII units pass through, and every other unit becomes
// '#', so a full-width digit shows as '#'.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '#');
    }
    return out;
}

constexpr double kReferenceX = 100.0;
constexpr double kReferenceY = 50.0;

struct PointCase {
    const char16_t* typed;
    double x;
    double y;
};

TEST(TypedInputTest, PointForms) {
    const double half = std::sqrt(3.0) / 2.0;
    const PointCase cases[] = {
        {u"10,20", 10.0, 20.0},
        {u"-10,2*3+1", -10.0, 7.0},
        {u"sin30*4,(1+1)^3", 2.0, 8.0},
        {u",5", kReferenceX, 5.0},
        {u"5,", 5.0, kReferenceY},
        {u"O", 0.0, 0.0},
        {u"o", 0.0, 0.0},
        {u"i1,1", 25.4, 25.4},
        {u"I1/2,", 12.7, kReferenceY},
        {u"I,2", kReferenceX, 50.8},
        {u"@5,0", kReferenceX + 5.0, kReferenceY},
        {u"@-1,-2", kReferenceX - 1.0, kReferenceY - 2.0},
        {u"@,5", kReferenceX, kReferenceY + 5.0},
        {u"@,", kReferenceX, kReferenceY},
        {u"<30,10", kReferenceX + 10.0 * half, kReferenceY + 5.0},
        {u"<,10", kReferenceX + 10.0, kReferenceY},
        {u"<90,", kReferenceX, kReferenceY},
        {u"<-90,2", kReferenceX, kReferenceY - 2.0},
    };
    for (const PointCase& c : cases) {
        // x and y start at -1, so an output that the reader never writes fails the check.
        double x = -1.0;
        double y = -1.0;
        SCOPED_TRACE(Narrow(c.typed));
        EXPECT_EQ(ReadTypedPoint(c.typed, kReferenceX, kReferenceY, x, y), 1);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
}

struct ErrorCase {
    const char16_t* typed;
    std::int32_t error;
};

// Each failure returns 0 and leaves its reason in the global evalError. A lone value such as 10 or
// @5 lacks its second part, and a third part or a full-width digit counts as an illegal character.
TEST(TypedInputTest, PointErrors) {
    const ErrorCase cases[] = {
        {u"10", eval_error::kMissingPart},          {u"all", eval_error::kMissingPart},
        {u"@5", eval_error::kMissingPart},          {u"1/0,2", eval_error::kDivisionByZero},
        {u"1,TAN90", eval_error::kInvalidArgument}, {u"(1,2)", eval_error::kBrackets},
        {u"x,1", eval_error::kIllegalCharacter},    {u"1,２", eval_error::kIllegalCharacter},
        {u"1,2,3", eval_error::kIllegalCharacter},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(Narrow(c.typed));
        double x = 0.0;
        double y = 0.0;
        EXPECT_EQ(ReadTypedPoint(c.typed, kReferenceX, kReferenceY, x, y), 0);
        EXPECT_EQ(evalError, c.error);
    }
    // evalError is preset to 7 to show that empty input leaves it unchanged.
    evalError = 7;
    double x = 0.0;
    double y = 0.0;
    EXPECT_EQ(ReadTypedPoint(u"", kReferenceX, kReferenceY, x, y), 0);
    EXPECT_EQ(evalError, 7) << "nothing typed is not an error";
}

struct ValueCase {
    const char16_t* typed;
    bool diameterAllowed;
    bool equalsAllowed;
    int read;
    double value;
    bool equalsTyped;
    std::int32_t error;
};

TEST(TypedInputTest, Values) {
    // d halves a diameter only when diameterAllowed is set. = and // are accepted only when
    // equalsAllowed is set, and they report equalsTyped. a reads degrees, so -a180 is -pi. A
    // prefix with no number after it is an illegal character.
    const ValueCase cases[] = {
        {u"12.5", false, false, 1, 12.5, false, 0},
        {u"3*(2+2)", false, false, 1, 12.0, false, 0},
        {u"d20", true, false, 1, 10.0, false, 0},
        {u"D20", false, false, 0, 0.0, false, eval_error::kIllegalCharacter},
        {u"i2", false, false, 1, 50.8, false, 0},
        {u"I2", true, true, 1, 50.8, false, 0},
        {u"=5", false, true, 1, 5.0, true, 0},
        {u"//5", false, true, 1, 5.0, true, 0},
        {u"=5", false, false, 0, 0.0, false, eval_error::kIllegalCharacter},
        {u"//5", false, false, 0, 0.0, false, eval_error::kIllegalCharacter},
        {u"d", true, false, 0, 0.0, false, eval_error::kIllegalCharacter},
        {u"-a180", false, false, 1, -3.14159265358979, false, 0},
        {u"2/0", false, false, 0, 0.0, false, eval_error::kDivisionByZero},
    };
    for (const ValueCase& c : cases) {
        double v = -1.0;
        // equalsTyped starts as the opposite of the expected value, so a reader that never writes
        // it fails the check whenever a value is read.
        bool equalsTyped = !c.equalsTyped;
        const int read = ReadTypedValue(
            c.typed, {.diameterAllowed = c.diameterAllowed, .equalsAllowed = c.equalsAllowed}, v,
            equalsTyped);
        SCOPED_TRACE(Narrow(c.typed));
        EXPECT_EQ(read, c.read);
        EXPECT_NEAR(v, c.value, 1e-9);
        EXPECT_EQ(evalError, c.error);
        if (c.read == 1) {
            EXPECT_EQ(equalsTyped, c.equalsTyped);
        }
    }
}

struct CompleteCase {
    const char16_t* typed;
    bool pointExpected;
    bool complete;
};

TEST(TypedInputTest, PointNeedsBothParts) {
    // Both parts are needed when a point is expected: 10 is complete only when no point is
    // expected, and <30 lacks its length. The all form, in any letter case, and the o forms stand
    // alone, while al does not.
    const CompleteCase cases[] = {
        {u"", false, false},  {u"", true, false},    {u"10", false, true},  {u"10", true, false},
        {u"10,", true, true}, {u"aLl", true, true},  {u"al", true, false},  {u"o", true, true},
        {u"O5", true, true},  {u"@5,1", true, true}, {u"<30", true, false},
    };
    for (const CompleteCase& c : cases) {
        EXPECT_EQ(TypedInputComplete(c.typed, c.pointExpected), c.complete)
            << Narrow(c.typed) << " point " << c.pointExpected;
    }
}

TEST(TypedInputTest, LastResultAndNumberTexts) {
    // Every ? is replaced by the value in fixed form with six decimals, so -1/3 becomes -0.333333
    // in both places. Text without ? is returned unchanged.
    EXPECT_EQ(SubstituteLastResult(u"?*2", 12.5), u"12.500000*2");
    EXPECT_EQ(SubstituteLastResult(u"?,?", -1.0 / 3.0), u"-0.333333,-0.333333");
    EXPECT_EQ(SubstituteLastResult(u"10", 3.0), u"10");

    // A decimal comma in the process locale must change nothing.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(wedm::FixedText16(1234.56789, 4), u"1234.5679");
    // A value that shows as zero has no sign.
    EXPECT_EQ(wedm::FixedText16(-0.00001, 3), u"0.000");
    EXPECT_EQ(wedm::FixedText16(0.0, 3), u"0.000");
    EXPECT_DOUBLE_EQ(Evaluate("1.5*2"), 3.0);
    if (previous != nullptr) {
        std::setlocale(LC_NUMERIC, "C");
    }
}

}  // namespace
}  // namespace jq
