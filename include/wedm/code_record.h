#pragma once
// One machining-code record as the code-line text functions read it. The main program's
// CBCode derives from it, so a record is handed to Calvex without copying.

#include <cstdint>

namespace wedm {

struct CodeRecord {
    int32_t Bx = 0;  // micrometres
    int32_t By = 0;
    int32_t BJ = 0;
    int32_t R4B = 0;
    char16_t G = 0;  // 'X', 'Y', 'D' (pause), 'A', 'R'
    int32_t Z = 0;   // letter << 8 | quadrant digit; a pause holds 1 or 0
    int32_t Signed4B = 0;
    double StartX = 0.0;  // arc start relative to its centre, mm
    double StartY = 0.0;
    double Dx = 0.0;  // end minus start, mm
    double Dy = 0.0;
    double StartAngle = 0.0;
    double EndAngle = 0.0;
    double Radius = 0.0;
    int32_t IsLead = 0;
    double Len = 0.0;
};

// Segment kinds: two ASCII characters in one number.
constexpr int32_t SegmentKind(char letter, int digit) {
    return (static_cast<int32_t>(letter) << 8) | ('0' + digit);
}
constexpr char SegmentLetter(int32_t z) {
    return static_cast<char>((z >> 8) & 0xFF);
}
// 1..4, or 0 when z is no line or arc kind.
constexpr int SegmentDigit(int32_t z) {
    const char letter = SegmentLetter(z);
    const int digit = (z & 0xFF) - '0';
    if ((z & ~0xFFFF) != 0 || (letter != 'L' && letter != 'N' && letter != 'S'))
        return 0;
    return digit >= 1 && digit <= 4 ? digit : 0;
}
constexpr bool IsLineKind(int32_t z) {
    return SegmentDigit(z) != 0 && SegmentLetter(z) == 'L';
}
constexpr bool IsArcKind(int32_t z) {
    return SegmentDigit(z) != 0 && (SegmentLetter(z) == 'N' || SegmentLetter(z) == 'S');
}

}  // namespace wedm
