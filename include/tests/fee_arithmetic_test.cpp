// Fee of a job by either method, and amounts in capital numerals.

#include "wedm/fee_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wedm::fee {
namespace {

TEST(FeeArithmetic, WorkedExampleByHours) {
    // 120 mm cut in 20 mm stock: 2400 mm², 1.6 hours at 9, two threadings beyond the one
    // deducted at 10 each.
    FeeTerms t{kByHours, 120.0, 20.0, 1500, 9.0, 10.0, 0.0, 3, 1, 1};
    EXPECT_DOUBLE_EQ(Area(t), 2400.0);
    EXPECT_DOUBLE_EQ(Hours(t), 1.6);
    EXPECT_NEAR(PartFee(t), 34.4, 1e-12);
    EXPECT_EQ(Fixed(PartFee(t), 2), "34.40");
    t.copies = 5;
    EXPECT_NEAR(Price(t), 172.0, 1e-9);
    EXPECT_NEAR(PricePerPart(t), 34.4, 1e-12);
}

TEST(FeeArithmetic, MethodsTable) {
    struct Case {
        const char* name;
        FeeTerms terms;
        double partFee;
        double price;
    };
    const Case cases[] = {
        // No more threadings than deducted: nothing for threading.
        {"hours, threadings equal deducted", {kByHours, 100, 10, 1000, 10, 10, 0, 1, 1, 1}, 10, 10},
        // Fewer threadings than deducted must not wrap round to a huge charge.
        {"hours, threadings below deducted", {kByHours, 100, 10, 1000, 10, 10, 0, 0, 3, 2}, 10, 20},
        // Hour index 0: no hours, only threadings.
        {"hours, index 0", {kByHours, 100, 10, 0, 10, 7, 0, 4, 1, 1}, 21, 21},
        // Area 5000 mm² at 0.006, two small holes at 2, 5 for clamping, per part.
        {"area with holes and other", {kByArea, 500, 10, 0, 0.006, 2, 5, 9, 2, 3}, 39, 117},
        {"area, nothing", {kByArea, 0, 0, 0, 0.006, 2, 0, 0, 0, 1}, 0, 0},
        // No copies: no price, and nothing per part rather than a division by zero.
        {"no copies", {kByHours, 120, 20, 1500, 9, 10, 0, 3, 1, 0}, 34.4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PartFee(c.terms), c.partFee, 1e-9) << c.name;
        EXPECT_NEAR(Price(c.terms), c.price, 1e-9) << c.name;
        EXPECT_TRUE(std::isfinite(PricePerPart(c.terms))) << c.name;
    }
    EXPECT_EQ(PricePerPart({kByHours, 120, 20, 1500, 9, 10, 0, 3, 1, 0}), 0.0);
}

TEST(FeeArithmetic, SmallHoleLength) {
    // 2 / (0.006 × 10): contours shorter than 33.33 mm are small holes.
    EXPECT_NEAR(SmallHoleLength(2.0, 0.006, 10.0), 33.3333333, 1e-6);
    EXPECT_TRUE(std::isinf(SmallHoleLength(2.0, 0.006, 0.0)));
    EXPECT_TRUE(std::isinf(SmallHoleLength(2.0, 0.0, 10.0)));
    EXPECT_EQ(SmallHoleLength(0.0, 0.0, 0.0), 0.0);
}

TEST(FeeArithmetic, NumberTexts) {
    struct Case {
        double value;
        const char* fixed2;
        const char* fixed3;
        const char* shortText;
    };
    const Case cases[] = {
        {34.4, "34.40", "34.400", "34.4"},
        {0.006, "0.01", "0.006", "0.006"},
        {10.0, "10.00", "10.000", "10"},
        // Halves of the binary values: 2.675 is stored a little below, 0.125 exactly.
        {2.675, "2.67", "2.675", "2.675"},
        {0.125, "0.12", "0.125", "0.125"},
        {1.005, "1.00", "1.005", "1.005"},
        {33.333333333, "33.33", "33.333", "33.3333"},
        {1e-7, "0.00", "0.000", "1e-07"},
        {1234567.0, "1234567.00", "1234567.000", "1.23457e+06"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fixed(c.value, 2), c.fixed2) << c.value;
        EXPECT_EQ(Fixed(c.value, 3), c.fixed3) << c.value;
        EXPECT_EQ(Short(c.value), c.shortText) << c.value;
    }
}

TEST(FeeArithmetic, CapitalAmounts) {
    struct Case {
        double total;
        const char16_t* text;
    };
    const Case cases[] = {
        {1234.5, u"壹仟贰佰叁拾肆元伍角零分(￥1234.50)"},
        {1234.56, u"壹仟贰佰叁拾肆元伍角陆分(￥1234.56)"},
        {100.0, u"壹佰零拾零元零角零分(￥100.00)"},
        {0.5, u"零元伍角零分(￥0.50)"},
        {0.0, u"零元零角零分(￥0.00)"},
        {34.4, u"叁拾肆元肆角零分(￥34.40)"},
        // Rounded as the figures are.
        {2.675, u"贰元陆角柒分(￥2.67)"},
        {99999.999, u"壹拾零万零仟零佰零拾零元零角零分(￥100000.00)"},
        // Eleven units reach 亿; larger totals keep every digit.
        {123456789.12, u"壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分(￥123456789.12)"},
        {1000000000.0, u"壹拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分(￥1000000000.00)"},
        {2000000000000.0,
         u"贰万零仟零佰零拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分(￥2000000000000.00)"},
        {-3.5, u"负叁元伍角零分(￥-3.50)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CapitalAmount(c.total), c.text) << c.total;
    }
    EXPECT_EQ(CapitalAmount(INFINITY), u"(￥inf)");
}

}  // namespace
}  // namespace wedm::fee
