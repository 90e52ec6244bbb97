#pragma once
// Drawing elements rebuilt from the line and arc records of 3B machining code.
// Each call starts at the current point (x, y) in millimetres and moves it to
// the record's end; the values are the record's unsigned micrometre counts.
// Elements are created at edit step 0 through the element factories.
//
// A record that cannot describe a line or an arc (negative values, a count
// axis that does not fit its B values, a zero radius, a count beyond one full
// turn, a quadrant digit other than '1' to '4') is refused: nothing is made
// and the current point stays where it was.

#include <cstdint>

#include "JQ/model/element.h"
#include "JQ/model/element_list.h"

namespace jq {

// `countLetter` 'X' or 'Y' (any other letter takes the B values as the move),
// `quadrant` '1' to '4' of the kinds L1 to L4. Null also when the line is
// shorter than the factory's minimum; the current point then still moves.
// `refused`, when given, tells a refused record from a short one.
CLine* NewLineFrom3B(CLineList& list, double& x, double& y, std::int32_t bx, std::int32_t by,
                     std::int32_t j, char countLetter, char quadrant, bool* refused = nullptr);

// `direction` 'N' counter-clockwise or 'S' clockwise, `quadrant` the digit of
// the start point's quadrant; `countLetter` 'X' counts along x, anything else
// along y. A full turn is made as two half arcs; the last arc made, or null.
CArc* NewArcFrom3B(CArcList& list, double& x, double& y, std::int32_t bx, std::int32_t by,
                   std::int32_t j, char countLetter, char direction, char quadrant,
                   bool* refused = nullptr);

}  // namespace jq
