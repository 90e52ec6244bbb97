#pragma once
// Shared helpers of the machining-code tests.

#include <cmath>
#include <string>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/model/testing/fake_workspace.h"

namespace jq::testing {

// The fake workspace that also records message boxes.
class CodeWorkspace : public FakeWorkspace {
  public:
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t type) override {
        boxes.emplace_back(text);
        boxTypes.push_back(type);
        return answer;
    }
    std::vector<std::u16string> boxes;
    std::vector<std::int32_t> boxTypes;
    std::int32_t answer = 1;
};

inline CTrack CodeLine(double x1, double y1, double x2, double y2) {
    CTrack t;
    t.kind = 'L';
    t.x1 = x1;
    t.y1 = y1;
    t.x2 = x2;
    t.y2 = y2;
    return t;
}

// Arc stored counter-clockwise from a1 to a2 about (cx, cy).
inline CTrack CodeArc(char kind, double cx, double cy, double r, double a1, double a2) {
    CTrack t;
    t.kind = kind;
    t.cx = cx;
    t.cy = cy;
    t.r = r;
    t.a1 = a1;
    t.a2 = a2;
    t.x1 = cx + r * std::cos(a1);
    t.y1 = cy + r * std::sin(a1);
    t.x2 = cx + r * std::cos(a2);
    t.y2 = cy + r * std::sin(a2);
    if (a2 - a1 >= 2 * 3.14159265358979323846 - 1e-9)
        t.flags = 1;
    return t;
}

inline std::u16string U16(const char* text) {
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<unsigned char>(*text));
    return out;
}

}  // namespace jq::testing
