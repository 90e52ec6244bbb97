#pragma once
// One machining-code record as the code-line text functions read it. The main program's
// CBCode derives from it, so a record is handed to Calvex without copying.

#include <cstdint>
#include <string_view>

namespace wedm {

// Code kinds.
namespace code_kind {
inline constexpr int32_t k3B = 3;
inline constexpr int32_t kL4B = 4;
inline constexpr int32_t kD4B = 5;
inline constexpr int32_t kIso = 6;
inline constexpr int32_t kD4BHang = 7;
}  // namespace code_kind

// The notes the code writer puts in the comments of its pause and end lines: each belongs to its
// own line, which the readers hold it to.
namespace code_notes {
inline constexpr std::u16string_view kPause = u"本条暂停，请在此执行完必要的辅助操作";
inline constexpr std::u16string_view kEnd = u"全部程序结束";
}  // namespace code_notes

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
