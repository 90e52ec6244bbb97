#pragma once
// The machining-fee dialog's values without the dialog: the fee method and its prices kept
// in the profile section "Code", the job's cut length and contours from its code, the fee of
// one part and of all copies, and the block handed to the fee program.

#include <cstdint>
#include <string>
#include <vector>

#include "wedm/fee_arithmetic.h"
#include "wedm/fee_handoff.h"
#include "wedm/profile_as_read.h"

class CProfileHost;

namespace jq {

class CBCodeList;
class CLayerList;

inline constexpr char16_t kFeeSection[] = u"Code";

// The dialog's texts: customer, part, material, remark, issuer, other.
struct FeeTexts {
    std::u16string customer;
    std::u16string partName;
    std::u16string material;
    std::u16string remark;
    std::u16string issuer;
    std::u16string otherText;
};

// One call of the preview library's segment feed: a line (a, b)-(d, e), or the arc about
// (a, b) of radius c from angle d to e; type is the record's segment kind.
struct ThumbSegment {
    double a, b, c, d, e;
    int32_t type;
};
// The code's lines and arcs relative to its start, one segment per record.
std::vector<ThumbSegment> ThumbSegmentsOf(const CBCodeList& code);

class FeeCalculation {
  public:
    FeeCalculation(CProfileHost& profile, CBCodeList& code);

    // The method, hour index, thickness and prices of the profile, corrected.
    void ReadStartValues();
    // The chosen method's parameters: from the profile when loading, then the small holes
    // of the area method counted from the code.
    void LoadMethod(bool loading);
    // Cut length and contours again, for the lead-line switch and the area method's holes.
    void Recount();
    // Area and the fee of one part.
    void Compute();

    double Hours() const;
    double Total() const { return static_cast<double>(Copies) * Fee; }
    int32_t Contours() const;
    double CutLength() const;
    wedm::fee::FeeTerms Terms() const;

    // Texts of the drawing, else of the profile.
    FeeTexts StartTexts(const CLayerList* drawing) const;
    // On "退出": what changed goes to the profile.
    void Save(const FeeTexts& texts) const;
    CProfileHost* Profile() const { return profile_.Profile(); }
    // The job for the fee program (texts cut by the block's writer).
    wedm::fee::Block HandoffBlock(const FeeTexts& texts, const wedm::fee::Thumb& thumb) const;

    int32_t LeadL = 1;
    uint32_t Copies = 1;
    uint32_t Deduct = 0;
    uint32_t Time = 0;
    int32_t Ruler = 0;
    double Thickness = 10.0;
    double UnitPrice = 9.0;
    double PiecePrice = 10.0;
    double Other = 0.0;
    double Area = 0.0;
    double Fee = 0.0;
    int32_t PricesChanged = 0;
    int32_t ValuesChanged = 0;

  private:
    bool ReadDouble(const char16_t* entry, double& value) const;
    void WriteDouble(const char16_t* entry, double value) const;
    std::u16string ReadText(const char16_t* entry) const;

    // Values left as they were read are not written back: another run may have stored its own.
    mutable wedm::ProfileAsRead profile_;
    CBCodeList& code_;
};

}  // namespace jq
