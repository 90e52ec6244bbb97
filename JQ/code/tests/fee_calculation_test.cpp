// The fee dialog's values: profile defaults and corrections, both fee methods on real code,
// small holes, switching methods, and what goes back to the profile and to the fee program.

#include "JQ/code/fee_calculation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "JQ/code/tests/code_test_support.h"
#include "JQ/code/tests/fee_code_fixture.h"
#include "JQ/model/layer_list.h"
#include "platform/memory_profile.h"
#include "wedm/profile_values.h"

namespace jq {
namespace {

using testing::AddSquare;

class FeeCalculationTest : public ::testing::Test {
  protected:
    testing::CodeWorkspace ws;
    wedm::MemoryProfile profile;
    CBCodeList code;
};

TEST_F(FeeCalculationTest, EmptyProfileGivesTheDefaults) {
    FeeCalculation fee(profile, code);
    fee.ReadStartValues();
    fee.LoadMethod(true);
    EXPECT_EQ(fee.Ruler, 0);
    EXPECT_EQ(fee.LeadL, 1);
    EXPECT_DOUBLE_EQ(fee.Thickness, 10.0);
    EXPECT_EQ(fee.Time, 1500u);
    EXPECT_DOUBLE_EQ(fee.UnitPrice, 9.0);
    EXPECT_DOUBLE_EQ(fee.PiecePrice, 10.0);
    EXPECT_EQ(fee.Deduct, 1u);
    // No code: nothing to pay, no division by zero.
    fee.Compute();
    EXPECT_EQ(fee.Fee, 0.0);
}

TEST_F(FeeCalculationTest, CorrectionsOfStoredValues) {
    profile.WriteProfileInt(kFeeSection, u"Time", 0);
    profile.SetDouble(kFeeSection, u"Height", 0.05);
    profile.SetDouble(kFeeSection, u"HPrice", -3.0);
    profile.SetDouble(kFeeSection, u"TPrice", 0.0);
    profile.SetDouble(kFeeSection, u"Other", -1.0);
    FeeCalculation fee(profile, code);
    fee.ReadStartValues();
    fee.LoadMethod(true);
    EXPECT_EQ(fee.Time, 1500u);
    EXPECT_DOUBLE_EQ(fee.Thickness, 10.0);
    EXPECT_DOUBLE_EQ(fee.PiecePrice, 0.0);
    EXPECT_DOUBLE_EQ(fee.UnitPrice, 0.01);
    EXPECT_DOUBLE_EQ(fee.Other, 0.0);
}

TEST_F(FeeCalculationTest, WorkedExampleFromCode) {
    // Three 10 mm squares: 120 mm cut without the leads, 3 contours.
    for (int i = 0; i < 3; ++i)
        AddSquare(code, 40.0 * i, 10.0);
    profile.WriteProfileInt(kFeeSection, u"LeadL", 0);
    profile.SetDouble(kFeeSection, u"Height", 20.0);
    FeeCalculation fee(profile, code);
    fee.ReadStartValues();
    fee.LoadMethod(true);
    fee.Compute();
    EXPECT_NEAR(fee.CutLength(), 120.0, 1e-9);
    EXPECT_EQ(fee.Contours(), 3);
    EXPECT_NEAR(fee.Area, 2400.0, 1e-9);
    EXPECT_NEAR(fee.Hours(), 1.6, 1e-12);
    EXPECT_NEAR(fee.Fee, 34.4, 1e-9);
    fee.Copies = 2;
    EXPECT_NEAR(fee.Total(), 68.8, 1e-9);

    // Counting the lead lines adds one lead of 5 mm per contour.
    fee.LeadL = 1;
    fee.Recount();
    fee.Compute();
    EXPECT_NEAR(fee.CutLength(), 135.0, 1e-9);
}

TEST_F(FeeCalculationTest, SmallHolesByArea) {
    // Two 5 mm squares (20 mm) are below 2 / (0.006 × 10) = 33.3 mm, one 10 mm square is not.
    AddSquare(code, 0, 5.0);
    AddSquare(code, 40, 5.0);
    AddSquare(code, 80, 10.0);
    profile.WriteProfileInt(kFeeSection, u"LeadL", 0);
    profile.WriteProfileInt(kFeeSection, u"Ruler", 1);
    profile.SetDouble(kFeeSection, u"HMin", 2.0);
    profile.SetDouble(kFeeSection, u"Other", 1.5);
    FeeCalculation fee(profile, code);
    fee.ReadStartValues();
    fee.LoadMethod(true);
    fee.Copies = 3;
    fee.Compute();
    EXPECT_DOUBLE_EQ(fee.UnitPrice, 0.006);
    EXPECT_EQ(fee.Deduct, 2u);
    EXPECT_NEAR(fee.CutLength(), 40.0, 1e-9);
    // 400 mm² × 0.006 + 2 holes × 2 + 1.5 for clamping, each of three parts.
    EXPECT_NEAR(fee.Fee, 7.9, 1e-9);
    EXPECT_NEAR(fee.Total(), 23.7, 1e-9);

    // No thickness: every contour is a small hole, and nothing divides by zero.
    fee.Thickness = 0.0;
    fee.Recount();
    fee.Compute();
    EXPECT_EQ(fee.Deduct, 3u);
    EXPECT_NEAR(fee.Fee, 3 * 2.0 + 1.5, 1e-9);
}

TEST_F(FeeCalculationTest, SwitchingBackReloadsTheStoredPrices) {
    AddSquare(code, 0, 10.0);
    profile.SetDouble(kFeeSection, u"TPrice", 12.0);
    FeeCalculation fee(profile, code);
    fee.ReadStartValues();
    fee.LoadMethod(true);
    EXPECT_DOUBLE_EQ(fee.UnitPrice, 12.0);
    fee.UnitPrice = 20.0;  // typed on the page, not stored
    fee.Ruler = 1;
    fee.LoadMethod(true);
    EXPECT_DOUBLE_EQ(fee.UnitPrice, 0.006);
    fee.Ruler = 0;
    fee.LoadMethod(true);
    EXPECT_DOUBLE_EQ(fee.UnitPrice, 12.0);
}

TEST_F(FeeCalculationTest, TextsAndWhatIsSaved) {
    CLayerList drawing;
    drawing.fileName = u"plate.jq";
    drawing.info.customer = u"O'Brien & 张";
    profile.WriteProfileString(kFeeSection, u"Matt", u"Cr12");
    FeeCalculation fee(profile, code);
    FeeTexts texts = fee.StartTexts(&drawing);
    EXPECT_EQ(texts.customer, u"O'Brien & 张");
    EXPECT_EQ(texts.partName, u"plate.jq");
    EXPECT_EQ(texts.material, u"Cr12");
    EXPECT_EQ(fee.StartTexts(nullptr).partName, u"无标题");

    // Nothing changed: nothing written.
    const size_t before = profile.values().size();
    fee.Save(texts);
    EXPECT_EQ(profile.values().size(), before);
    fee.ValuesChanged = 1;
    fee.PricesChanged = 1;
    fee.Thickness = 12.5;
    texts.issuer = u"李";
    fee.Save(texts);
    FeeCalculation again(profile, code);
    again.ReadStartValues();
    again.LoadMethod(true);
    EXPECT_DOUBLE_EQ(again.Thickness, 12.5);
    EXPECT_EQ(again.StartTexts(nullptr).issuer, u"李");

    const wedm::fee::Block block = fee.HandoffBlock(texts, {84, 0, {}});
    EXPECT_EQ(block.customer, u"O'Brien & 张");
    EXPECT_EQ(block.feeMethod, 0);
    EXPECT_EQ(block.copies, 1);
    EXPECT_DOUBLE_EQ(block.thickness, 12.5);
    EXPECT_EQ(block.thumb.height, 0);
}

// Two runs' fee dialogs open at once: each stores only what it changed, so the other's stays,
// also where the profile held none of the values yet and each dialog showed the defaults.
TEST_F(FeeCalculationTest, WhatAnotherRunStoresMeanwhileStays) {
    for (const bool storedBefore : {true, false}) {
        SCOPED_TRACE(storedBefore ? "values stored before" : "no values stored yet");
        profile.Clear();
        if (storedBefore) {
            profile.WriteProfileString(kFeeSection, u"Matt", u"Cr12");
            wedm::WriteProfileDouble(profile, kFeeSection, u"TPrice", 9.0);
        }
        FeeCalculation first(profile, code);
        FeeCalculation second(profile, code);
        FeeTexts firstTexts;
        FeeTexts secondTexts;
        for (auto [fee, texts] :
             {std::pair{&first, &firstTexts}, std::pair{&second, &secondTexts}}) {
            fee->ReadStartValues();
            fee->LoadMethod(true);
            *texts = fee->StartTexts(nullptr);
            fee->ValuesChanged = 1;
            fee->PricesChanged = 1;
        }
        firstTexts.material = u"SKD11";
        first.UnitPrice = 12.0;
        first.Save(firstTexts);
        second.Thickness = 40.0;
        second.Save(secondTexts);

        FeeCalculation after(profile, code);
        after.ReadStartValues();
        after.LoadMethod(true);
        EXPECT_EQ(after.StartTexts(nullptr).material, u"SKD11");
        EXPECT_DOUBLE_EQ(after.UnitPrice, 12.0);
        EXPECT_DOUBLE_EQ(after.Thickness, 40.0);
    }
}

// 退出 after the dialog showed what the profile holds, defaults where it holds nothing, and
// nothing was changed: the profile stays as it was, in either method, even though opening the
// method's page marks the prices as changed.
TEST_F(FeeCalculationTest, AnExitWithNothingChangedWritesNothing) {
    for (const int method : {wedm::fee::kByHours, wedm::fee::kByArea}) {
        SCOPED_TRACE(method);
        profile.Clear();
        if (method == wedm::fee::kByArea)
            profile.WriteProfileInt(kFeeSection, u"Ruler", method);
        const auto before = profile.values();
        FeeCalculation fee(profile, code);
        fee.ReadStartValues();
        fee.LoadMethod(true);
        const FeeTexts texts = fee.StartTexts(nullptr);
        fee.PricesChanged = 1;
        fee.ValuesChanged = 1;
        fee.Save(texts);
        EXPECT_EQ(profile.values(), before);
    }
}

TEST_F(FeeCalculationTest, ThumbnailSegmentsFromTheStart) {
    AddSquare(code, 100, 10.0);
    AddSquare(code, 140, 10.0);
    const auto segments = ThumbSegmentsOf(code);
    // Six lines a square and the lead line between them; pauses give none.
    ASSERT_EQ(segments.size(), 13u);
    EXPECT_DOUBLE_EQ(segments[0].a, 0.0);
    EXPECT_DOUBLE_EQ(segments[0].d, 5.0);
    EXPECT_EQ(segments[0].type, wedm::SegmentKind('L', 1));
    EXPECT_DOUBLE_EQ(segments[2].d, 15.0);
    EXPECT_DOUBLE_EQ(segments[2].e, 10.0);
    // The lead line to the second square.
    EXPECT_DOUBLE_EQ(segments[6].a, 0.0);
    EXPECT_DOUBLE_EQ(segments[6].d, 40.0);
}

}  // namespace
}  // namespace jq
