#pragma once
// Code of square contours for the fee tests: each square a generation step with a lead-in
// and lead-out of 5 mm; later steps join with a pause, a lead line and a pause.

#include "JQ/code/bcode.h"

namespace jq::testing {

inline void AddSquare(CBCodeList& list, double x, double side) {
    if (!list.records.empty()) {
        list.AddPause(1);
        list.AddLineTo(x, 0, 1);
        list.AddPause(0);
    } else {
        list.StartPt = list.CurPt = {x, 0};
    }
    list.AddLineTo(x + 5, 0, 0);
    list.AddLineTo(x + 5 + side, 0, 0);
    list.AddLineTo(x + 5 + side, side, 0);
    list.AddLineTo(x + 5, side, 0);
    list.AddLineTo(x + 5, 0, 0);
    list.AddLineTo(x, 0, 0);
}

}  // namespace jq::testing
