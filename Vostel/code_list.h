#pragma once
// The link program's own copy of one job's machining code, received from the main program.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vostel/code_geometry.h"
#include "wedm/code_handoff.h"

namespace vostel {

inline constexpr int32_t SegmentKind(char letter, int quadrant) {
    return letter * 256 + ('0' + quadrant);
}

struct CBCode {
    int32_t x = 0, y = 0;  // 3B/4B: B x and B y in micrometres, magnitudes
    int32_t J = 0;         // count length in micrometres
    int32_t v = 0;         // 4B value; for 'R' records the fourth packed value
    char16_t letter = 0;   // 'X', 'Y', 'D', 'E', 'A', 'R', '1', '2'
    int32_t kind = 0;      // 'L', 'N', 'S' x 256 + quadrant digit
    int32_t lineNumber = 0;
    int32_t enabled = 1;
    int32_t jumpLine = 0;
    double startX = 0, startY = 0;  // start point relative to the arc centre, mm
    double dx = 0, dy = 0;          // displacement, mm
    double startAngle = 0, endAngle = 0;
    double radius = 0;
    double length = 0;

    char KindLetter() const { return static_cast<char>((kind >> 8) & 0xFF); }
    int Quadrant() const { return (kind & 0xFF) - '0'; }
    bool IsLine() const { return KindLetter() == 'L' && Quadrant() >= 1 && Quadrant() <= 4; }
    bool IsArc() const {
        return (KindLetter() == 'N' || KindLetter() == 'S') && Quadrant() >= 1 && Quadrant() <= 4;
    }
};

struct IsoTexts {
    std::u16string startLine, line, clockwise, counterClockwise, pause, end, multiCut, dateHeader,
        marker1, marker2, jumpLine;
};

class CBCodeList {
  public:
    std::vector<std::unique_ptr<CBCode>> records;
    uint8_t codeKind = 0;
    double startX = 0, startY = 0;
    double curX = 0, curY = 0;
    double totalLength = 0;
    int count = 0;
    int32_t keepAxis = 0;
    int pauseInItem = 1;
    int isoCoordinateMode = 0;
    int isoNumbered = 0;
    int isoIncremental = 0;
    int isoFloat = 1;
    IsoTexts iso;

    CBCode* AddIntegerRecord(int32_t x, int32_t y, int32_t J, char16_t letter, int32_t kind);
    CBCode* AddIsoRecord(char16_t letter, int32_t kind, double sy, double dx, double dy, double sx);
    // Fills the list from a hand-off block; jumpPause switches off pauses without a jump line.
    void LoadBlock(const wedm::handoff::Block& block, bool jumpPause);
    void Clear();
    void MarkPauseFrames();
    Extents PathExtents() const;
    bool Empty() const { return records.empty(); }

  private:
    CBCode* Append(std::unique_ptr<CBCode> record);
    void SkipLonePauses();
};

}  // namespace vostel
