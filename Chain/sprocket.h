#pragma once
// Roller-chain sprocket: tooth gaps of the three-arcs-and-one-line form joined by arcs of the
// tip circle, built around (0, 0) and moved by the layer origin.

#include <cstdint>
#include <string_view>

#include "curve_preview/preview_geometry.h"

namespace chain {

struct SprocketParameters {
    uint32_t z = 20;  // teeth of the sprocket
    uint32_t e = 20;  // tooth gaps to draw, at most z
    double p = 8;     // chain pitch
    double dr = 5;    // roller diameter
};

inline constexpr char16_t kTooFewTeeth[] = u"链轮齿数太小！";
inline constexpr char16_t kNoGaps[] = u"有效齿数不能为零！";
inline constexpr char16_t kBadParameters[] = u"参数错误！";
inline constexpr char16_t kTooManyGaps[] = u"有效齿数不能比链轮齿数多！";

// Teeth beyond this count are refused as parameter errors: a typo must not stall the program.
inline constexpr uint32_t kMaxTeeth = 10000;

struct SprocketResult {
    bool built = false;
    // Why nothing was built.
    std::u16string_view message;
};

// Points of the first tooth gap, centred on the positive x axis; the lower half mirrors them.
struct SprocketGap {
    double pitchRadius = 0;   // R
    double seatRadius = 0;    // r1
    double workRadius = 0;    // r2
    double topRadius = 0;     // r3
    double tipRadius = 0;     // Ra
    double ax = 0, ay = 0;    // seating arc meets working arc
    double o2x = 0, o2y = 0;  // working arc centre
    double bx = 0, by = 0;    // working arc meets straight flank
    double o3x = 0, o3y = 0;  // tooth-top arc centre
    double cx = 0, cy = 0;    // straight flank meets tooth-top arc
    double dx = 0, dy = 0;    // tooth-top arc meets tip circle
};

// The gap's construction; false when the tooth-top arc does not reach the tip circle.
bool ConstructSprocketGap(uint32_t z, double p, double dr, SprocketGap& gap);

// Checks the parameters, builds e gaps into the layer's lists and moves them by its origin.
// Refusals leave the lists as they were, except that a gap that cannot be closed empties them.
// e above z draws z gaps: more would lay gaps over each other.
SprocketResult GenerateSprocket(curves::CPrevLayer& layer, const SprocketParameters& parameters);

}  // namespace chain
