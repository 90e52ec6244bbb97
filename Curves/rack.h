#pragma once
// Straight gear rack: the first tooth centred on x = 0 over the root line y = 0, repeated at
// the circular pitch, with optional rounding of the roots and tips, as one open chain. The
// layer's origin is shifted so that the rack's first point lands on it.

#include <cstdint>
#include <string_view>

#include "Curves/curve_messages.h"
#include "Curves/generated.h"
#include "curve_preview/preview_geometry.h"

namespace curves {

struct RackParameters {
    uint32_t z = 10;    // teeth
    double alpha = 20;  // pressure angle, degrees
    double m = 2;       // module
    double ha = 1;      // addendum coefficient
    double c = 0.25;    // clearance coefficient
    double rf = 0.66;   // root fillet radius
    double ra = 0;      // tip rounding radius
};

inline constexpr char16_t kPressureAngleError[] = u"压力角错误!   ";
// Teeth beyond this count come only from a typo; they would stall the program.
inline constexpr uint32_t kMaxRackTeeth = 60000;
// The framework's range message for the teeth count.
std::u16string_view RackTeethRangePrompt();

Generated GenerateRack(CPrevLayer& layer, const RackParameters& parameters);

}  // namespace curves
