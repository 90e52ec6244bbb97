#pragma once
// Outline of an involute spur gear centred on (0, 0): one tooth from an involute flank fitted
// by arcs, a root fillet, its mirror image, a tip arc and the root arc to the next tooth,
// repeated around the centre and turned to the start angle. For an internal gear the same
// construction makes the tooth space.

#include <cstdint>
#include <string_view>

#include "Curves/curve_messages.h"
#include "Curves/gear_data.h"
#include "Curves/generated.h"
#include "curve_preview/preview_geometry.h"

namespace curves {

struct GearParameters {
    GearData data;
    double tipFillet = 0;         // fillet radius at the tip, used for an internal gear
    double rootFillet = 0.66;     // fillet radius at the root, used for an external gear
    uint32_t effectiveTeeth = 1;  // teeth to draw
    double startAngle = 0;        // degrees: where the first tooth's axis points
};

inline constexpr char16_t kModuleTooSmall[] = u"模数值太小!   ";
inline constexpr char16_t kCoefficientError[] = u"齿顶高系数或齿顶隙系数错误!   ";
inline constexpr char16_t kFilletError[] = u"齿顶或者齿根圆弧错!   ";
inline constexpr uint32_t kMinGearTeeth = 3;
inline constexpr uint32_t kMaxGearTeeth = 60000;
// The framework's range message for the teeth count.
std::u16string_view GearTeethRangePrompt();
// The flank is sampled at about m + 300 points; a larger module is a typo that would stall
// the program.
inline constexpr double kMaxModule = 1000;

class CGearOutline {
  public:
    CGearOutline(CPrevLayer& layer, const GearParameters& parameters);

    // The whole construction; on a refusal the layer is left empty.
    Generated Build();

    // Pieces of the construction, in the order Build runs them.
    void SetConstructionValues();
    Generated CheckGear() const;
    void BuildFlank();
    int BuildRootFillet();
    int FilletToArc(const CPrevArc& arc);

    // Construction values.
    double A = 0;             // addendum factor
    double C = 0;             // clearance term
    double rho = 0;           // fillet radius
    double ra = 0;            // tip radius
    double r = 0;             // pitch radius
    double rf = 0;            // root radius
    double rb = 0;            // base radius
    double t0x = 0, t0y = 0;  // end of the flank on the tip circle, before the tooth is turned
    double r0x = 0, r0y = 0;  // where the fillet meets the root circle

  private:
    Generated Fail(std::u16string_view message);
    void Mirror(double delta);
    void Repeat(uint32_t teeth, double q);

    CPrevLayer& layer_;
    GearParameters parameters_;
};

}  // namespace curves
