// Texts, pictures and the title of the fee list.

#include "Fendra/fee_row.h"

#include <gtest/gtest.h>

namespace fendra {
namespace {

FeeRecord Sample() {
    FeeRecord r;
    r.added = "2026-03-07 08:09:10";
    r.partName = u"垫片";
    r.cutLength = 120.0;
    r.thickness = 20.0;
    r.time = 1500;
    r.unitPrice = 9.0;
    r.piecePrice = 10.0;
    r.other = 2.5;
    r.threadings = 3;
    r.deduct = 1;
    r.copies = 2;
    r.issuer = u"王";
    r.material = u"Cr12";
    r.remark = u"急";
    r.otherText = u"无";
    return r;
}

TEST(FeeRow, TextsByMethod) {
    const auto hours = RowTexts(Sample(), 0);
    // 2400 mm², 1.6 h × 9, (3 - 1) × 10: 34.4 a part, two parts.
    const std::u16string expectedHours[] = {u"",      u"20260307", u"",  u"垫片",   u"2400",
                                            u"1.6*9", u"(3-1)*10", u"2", u"68.800", u"王",
                                            u"Cr12",  u"急",       u"无"};
    for (int c = 0; c < kColumnCount; ++c)
        EXPECT_EQ(hours[c], expectedHours[c]) << c;

    FeeRecord byArea = Sample();
    byArea.unitPrice = 0.006;
    byArea.piecePrice = 2.0;
    const auto area = RowTexts(byArea, 1);
    // 2400 × 0.006 + 1 × 2 + 2.5 = 18.9 a part.
    EXPECT_EQ(area[4], u"2400*0.006");
    EXPECT_EQ(area[5], u"1*2");
    EXPECT_EQ(area[6], u"2.5");
    EXPECT_EQ(area[8], u"37.800");
    EXPECT_EQ(ColumnHeaders(1)[4], u"面积计价");
    EXPECT_EQ(ColumnHeaders(0)[6], u"穿丝计价");

    // More threadings deducted than made: no charge for them, not a wrapped count.
    FeeRecord over = Sample();
    over.deduct = 5;
    over.copies = 1;
    const auto overTexts = RowTexts(over, 0);
    EXPECT_EQ(overTexts[6], u"(3-5)*10");
    EXPECT_EQ(overTexts[8], u"14.400");
}

TEST(FeeRow, ThumbnailShrinksKeepingBlack) {
    // 8 × 8, white but for one black pixel at (5, 2): the picture's pixel (1, 0) is black.
    wedm::fee::Thumb thumb{8, 8, std::vector<uint8_t>(16, 0)};
    for (int y = 0; y < 8; ++y)
        thumb.bits[2 * y] = 0xFF;
    thumb.bits[4] = 0xFB;
    const wedm::fee::Thumb picture = ReduceThumbnail(thumb);
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.bits, (std::vector<uint8_t>{0x80, 0x00, 0xC0, 0x00}));

    // Too small or empty: no picture, no division by a zero height.
    EXPECT_EQ(ReduceThumbnail({8, 3, std::vector<uint8_t>(6, 0xFF)}).height, 0);
    EXPECT_EQ(ReduceThumbnail({3, 8, std::vector<uint8_t>(16, 0xFF)}).width, 0);
    EXPECT_TRUE(ReduceThumbnail({84, 0, {}}).bits.empty());
    // A block whose rows do not match its size gives none either.
    EXPECT_TRUE(ReduceThumbnail({8, 8, std::vector<uint8_t>(5, 0xFF)}).bits.empty());
}

TEST(FeeRow, TitleCarriesTheCheckedTotal) {
    const std::u16string caption = u"加工费结算记录";
    const std::u16string checked = TitleWithTotal(caption, 34.4);
    EXPECT_EQ(checked, u"加工费结算记录 [34.400]");
    EXPECT_EQ(TitleWithTotal(checked, 68.8), u"加工费结算记录 [68.800]");
    EXPECT_EQ(TitleWithTotal(checked, 0.004), caption);
    EXPECT_EQ(TitleWithTotal(u"", 0), u" [0.000]");
    EXPECT_EQ(TitleWithTotal(u"[x]", 1), u"[x] [1.000]");
}

}  // namespace
}  // namespace fendra
