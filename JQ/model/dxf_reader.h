#pragma once
// Spline evaluation of the DXF reader, and the writer's numbers.

#include <cstddef>
#include <cstdint>

#include "wedm/dxf_entity_record.h"

namespace jq {

// The text "%lf" makes of the value (six decimals, whatever the locale) at `out`, which holds
// `size` bytes (400 hold every double); returns the end of the text.
const char* FormatDxfNumber(double value, char* out, std::size_t size);

// Cox-de Boor basis N(i, order) at t; a term whose denominator is 0, or that
// would read past the `count` knots, is 0.
double BSplineBasis(const double* knots, std::size_t count, std::size_t i, double t, int order);
// Sum of values[i] x N(i, order)(t) over i = span - order + 1 .. span, in double
// precision, for t in [knots[span], knots[span + 1]). The caller
// keeps span >= order - 1, span < the number of values and span + order - 1
// and span + 1 inside the knots.
double BSplineValue(int order, std::size_t span, double t, const double* values,
                    const double* knots);

using wedm::dxf::kMaxSplineDegree;
// Samples of one spline at most; beyond it each knot interval gets fewer.
inline constexpr std::size_t kMaxSplineSamples = 20000;

}  // namespace jq
