#pragma once
// Polyline vertex collected by the DXF reader before it becomes lines and arcs.

#include <cstdint>

#include "JQ/model/owning_list.h"

namespace jq {

class CPrevLine {
  public:
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    std::int32_t bulgeGiven = -1;  // 1 once the vertex's bulge was read
};

class CPrevLineList : public OwningList<CPrevLine> {};

}  // namespace jq
