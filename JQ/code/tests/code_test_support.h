#pragma once
// Shared helpers of the machining-code tests.

#include <cmath>
#include <string>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/model/testing/fake_workspace.h"
#include "path_builders.h"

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
    return Line(x1, y1, x2, y2);
}

// Arc stored counter-clockwise from a1 to a2 about (cx, cy).
inline CTrack CodeArc(char kind, double cx, double cy, double r, double a1, double a2) {
    return Arc(kind, cx, cy, r, a1, a2);
}

inline std::u16string U16(const char* text) {
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<unsigned char>(*text));
    return out;
}

}  // namespace jq::testing
