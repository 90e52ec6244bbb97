#pragma once
// The DXF writer's numbers, and the spline sampling limits of the reader.

#include <cstddef>
#include <cstdint>

#include "wedm/dxf_entity_record.h"

namespace jq {

// The text "%lf" makes of the value (six decimals, whatever the locale) at `out`, which holds
// `size` bytes (400 hold every double); returns the end of the text.
const char* FormatDxfNumber(double value, char* out, std::size_t size);

using wedm::dxf::kMaxSplineDegree;
// Samples of one spline at most; beyond it each knot interval gets fewer.
inline constexpr std::size_t kMaxSplineSamples = 20000;

}  // namespace jq
