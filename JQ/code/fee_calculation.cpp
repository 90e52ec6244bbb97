/*
 * Reads, derives and stores the fee terms of a cut job and packs them for hand-off. FeeCalculation
 * works on a profile section and a code list. ReadStartValues and LoadMethod take prices from the
 * profile, while LoadMethod and Recount have the code list recount contours and cut length through
 * GetCutLength. Terms bundles those figures with the prices for the wedm::fee functions behind
 * Compute and Hours. Save writes back only the groups flagged as changed, HandoffBlock copies the
 * same figures with the texts from StartTexts, and ThumbSegmentsOf turns the records into drawable
 * segments.
 */
#include "JQ/code/fee_calculation.h"

#include "JQ/code/bcode.h"
#include "JQ/model/layer_list.h"
#include "wedm/profile_host.h"
#include "wedm/profile_values.h"

namespace jq {
namespace {

// These are the default unit prices per method; they are set before TPrice or APrice is read.
constexpr double kHoursUnitPrice = 9.0;
constexpr double kAreaUnitPrice = 0.006;
constexpr int kTextCapacity = 512;

double AtLeastZero(double v) {
    return v < 0.0 ? 0.0 : v;
}

// A price below 1e-6 becomes one cent, so 0 and -5 both give 0.01.
double PriceOrCent(double v) {
    return v < 1e-6 ? 0.01 : v;
}

// A stored time of 0 is replaced by the default time index.
uint32_t HourIndex(int32_t v) {
    return v == 0 ? wedm::fee::kDefaultTimeIndex : static_cast<uint32_t>(v);
}

}  // namespace

// Positions start from (0, 0), not StartPt. Pause records make no segment but still move the
// position. A line segment holds its two end points; an arc segment holds its centre, radius and
// two angles.
std::vector<ThumbSegment> ThumbSegmentsOf(const CBCodeList& code) {
    std::vector<ThumbSegment> segments;
    double x = 0.0;
    double y = 0.0;
    for (const CBCode& r : code.records) {
        if (wedm::IsLineKind(r.Z) && r.G != u'D')
            segments.push_back({x, y, 0.0, x + r.Dx, y + r.Dy, r.Z});
        else if (wedm::IsArcKind(r.Z) && r.G != u'D')
            segments.push_back(
                {x - r.StartX, y - r.StartY, r.Radius, r.StartAngle, r.EndAngle, r.Z});
        x += r.Dx;
        y += r.Dy;
    }
    return segments;
}

FeeCalculation::FeeCalculation(CProfileHost& profile, CBCodeList& code)
    : profile_(&profile), code_(code) {}

// A value not stored is remembered as the default shown, so that writing it unchanged goes
// nowhere.
bool FeeCalculation::ReadDouble(const char16_t* entry, double& value) const {
    return profile_.ReadDouble(kFeeSection, entry, value);
}

void FeeCalculation::WriteDouble(const char16_t* entry, double value) const {
    wedm::WriteProfileDouble(profile_, kFeeSection, entry, value);
}

std::u16string FeeCalculation::ReadText(const char16_t* entry) const {
    char16_t text[kTextCapacity] = {};
    profile_.GetProfileString(kFeeSection, entry, u"", text, kTextCapacity);
    return text;
}

void FeeCalculation::ReadStartValues() {
    // LeadL defaults to 1. Any Ruler other than 1 becomes 0.
    LeadL = profile_.GetProfileInt(kFeeSection, u"LeadL", 1);
    Ruler = profile_.GetProfileInt(kFeeSection, u"Ruler", 0) == 1 ? 1 : 0;
    Time = HourIndex(profile_.GetProfileInt(kFeeSection, u"Time", 1500));
    // Each limit applies only when ReadDouble reports true; a thickness below 0.1 becomes 10.
    if (ReadDouble(u"Height", Thickness) && Thickness < 0.1)
        Thickness = 10.0;
    if (ReadDouble(u"HPrice", PiecePrice))
        PiecePrice = AtLeastZero(PiecePrice);
    if (ReadDouble(u"TPrice", UnitPrice))
        UnitPrice = PriceOrCent(UnitPrice);
    if (ReadDouble(u"Other", Other))
        Other = AtLeastZero(Other);
}

void FeeCalculation::LoadMethod(bool loading) {
    // By hours the minimum length is 0, so the cut length is counted with no contour judged short;
    // Deduct then comes from Reduce, with a negative value giving 0.
    if (Ruler == wedm::fee::kByHours) {
        code_.GetCutLength(0.0, LeadL);
        // When not loading, only the cut length is recounted and the prices stay as they are.
        if (!loading)
            return;
        const int32_t reduce = profile_.GetProfileInt(kFeeSection, u"Reduce", 1);
        Deduct = reduce < 0 ? 0u : static_cast<uint32_t>(reduce);
        if (Time == 0)
            Time = wedm::fee::kDefaultTimeIndex;
        if (ReadDouble(u"HPrice", PiecePrice))
            PiecePrice = AtLeastZero(PiecePrice);
        UnitPrice = kHoursUnitPrice;
        if (ReadDouble(u"TPrice", UnitPrice))
            UnitPrice = PriceOrCent(UnitPrice);
        return;
    }
    if (loading) {
        // By area the piece price comes from HMin and the unit price from APrice, which defaults
        // to 0.006.
        if (ReadDouble(u"HMin", PiecePrice))
            PiecePrice = AtLeastZero(PiecePrice);
        UnitPrice = kAreaUnitPrice;
        if (ReadDouble(u"APrice", UnitPrice))
            UnitPrice = PriceOrCent(UnitPrice);
    }
    // The area method ends in Recount, so the short contours are counted against the prices just
    // loaded.
    Recount();
}

void FeeCalculation::Recount() {
    if (Ruler == wedm::fee::kByHours) {
        code_.GetCutLength(0.0, LeadL);
        return;
    }
    // Contours whose area fee stays below the price of a small hole are charged as holes.
    const int holes =
        code_.GetCutLength(wedm::fee::SmallHoleLength(PiecePrice, UnitPrice, Thickness), LeadL);
    Deduct = holes < 0 ? 0u : static_cast<uint32_t>(holes);
}

int32_t FeeCalculation::Contours() const {
    return code_.ContourCount;
}

double FeeCalculation::CutLength() const {
    return code_.EffLen;
}

wedm::fee::FeeTerms FeeCalculation::Terms() const {
    // A negative contour count is passed as 0.
    return {Ruler,     code_.EffLen,
            Thickness, Time,
            UnitPrice, PiecePrice,
            Other,     static_cast<uint32_t>(code_.ContourCount < 0 ? 0 : code_.ContourCount),
            Deduct,    Copies};
}

void FeeCalculation::Compute() {
    const wedm::fee::FeeTerms t = Terms();
    Area = wedm::fee::Area(t);
    Fee = wedm::fee::PartFee(t);
}

double FeeCalculation::Hours() const {
    return wedm::fee::Hours(Terms());
}

FeeTexts FeeCalculation::StartTexts(const CLayerList* drawing) const {
    FeeTexts t;
    // Each text comes from the drawing's info when that is set, else from the profile. The part
    // name falls back from the title to the drawing's file name and then to "无标题".
    const DrawingInfo info = drawing ? drawing->info : DrawingInfo{};
    t.customer = !info.customer.empty() ? info.customer : ReadText(u"User");
    if (!info.title.empty())
        t.partName = info.title;
    else if (drawing && !drawing->fileName.empty())
        t.partName = drawing->fileName;
    else
        t.partName = u"无标题";
    t.material = !info.material.empty() ? info.material : ReadText(u"Matt");
    t.remark = !info.remark.empty() ? info.remark : ReadText(u"Mark");
    t.issuer = !info.writer.empty() ? info.writer : ReadText(u"Oper");
    t.otherText = ReadText(u"Mark2");
    return t;
}

void FeeCalculation::Save(const FeeTexts& texts) const {
    // The keys written depend on the method: by hours TPrice, HPrice, Reduce and Time, by area
    // APrice, HMin and Other.
    if (PricesChanged) {
        profile_.WriteProfileInt(kFeeSection, u"Ruler", Ruler);
        if (Ruler == wedm::fee::kByHours) {
            WriteDouble(u"TPrice", UnitPrice);
            WriteDouble(u"HPrice", PiecePrice);
            profile_.WriteProfileInt(kFeeSection, u"Reduce", static_cast<int32_t>(Deduct));
            profile_.WriteProfileInt(kFeeSection, u"Time", static_cast<int32_t>(Time));
        } else {
            WriteDouble(u"APrice", UnitPrice);
            WriteDouble(u"HMin", PiecePrice);
            WriteDouble(u"Other", Other);
        }
    }
    // Thickness and the five texts are written only when ValuesChanged is set.
    if (ValuesChanged) {
        WriteDouble(u"Height", Thickness);
        profile_.WriteProfileString(kFeeSection, u"User", texts.customer.c_str());
        profile_.WriteProfileString(kFeeSection, u"Matt", texts.material.c_str());
        profile_.WriteProfileString(kFeeSection, u"Mark", texts.remark.c_str());
        profile_.WriteProfileString(kFeeSection, u"Oper", texts.issuer.c_str());
        profile_.WriteProfileString(kFeeSection, u"Mark2", texts.otherText.c_str());
    }
}

wedm::fee::Block FeeCalculation::HandoffBlock(const FeeTexts& texts,
                                              const wedm::fee::Thumb& thumb) const {
    wedm::fee::Block b;
    b.feeMethod = Ruler;
    b.customer = texts.customer;
    b.thumb = thumb;
    b.copies = static_cast<int32_t>(Copies);
    b.threadings = code_.ContourCount;
    b.deduct = static_cast<int32_t>(Deduct);
    b.time = static_cast<int32_t>(Time);
    b.leadL = LeadL;
    b.cutLength = code_.EffLen;
    b.thickness = Thickness;
    b.unitPrice = UnitPrice;
    b.piecePrice = PiecePrice;
    b.other = Other;
    b.partName = texts.partName;
    b.material = texts.material;
    b.issuer = texts.issuer;
    b.remark = texts.remark;
    b.otherText = texts.otherText;
    return b;
}

}  // namespace jq
