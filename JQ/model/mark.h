#pragma once
// Dimension and text marks: drawing-wide, outside the layers. Ten values whose
// meaning depends on the kind; values 1-2, 3-4 and 5-6 are the points P0, P1
// and P2 (kept here as `value[0..9]`).

#include <cstdint>
#include <string>

#include "JQ/model/element.h"
#include "JQ/model/owning_list.h"

namespace jq {

namespace mark_kind {
inline constexpr std::int32_t kCoordinate = 8;
inline constexpr std::int32_t kText = 9;
inline constexpr std::int32_t kAngle = 10;
inline constexpr std::int32_t kDistance = 20;
inline constexpr std::int32_t kRadius = 33;
inline constexpr std::int32_t kOldRadius = 35;  // only from old drawing files
inline constexpr std::int32_t kDiameter = 48;
}  // namespace mark_kind

class CMark {
  public:
    void Move(double dx, double dy);
    // About the origin.
    void Rotate(double angle);
    // 'X' negates every y, 'Y' every x; other letters change nothing.
    void Mirror(char axis);
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;

    std::int32_t kind = 0;
    double value[10] = {};
    std::u16string text;
    std::int32_t createdStep = 0;
    std::int32_t deletedStep = ALIVE_STEP;
    std::int32_t hidden = 0;
};

class CMarkList : public OwningList<CMark> {
  public:
    CMarkList() = default;
    // Marks the drawing modified when it held any mark.
    ~CMarkList();
    void DeleteAllElements();

    // With `reset` the box first becomes min +1e10, max -1e10; visible marks grow it.
    void GetExtents(int reset, double& minX, double& minY, double& maxX, double& maxY) const;
};

CMark* NewCoordinateMark(std::int32_t step, double leaderX, double leaderY, CMarkList& list,
                         double x, double y);
CMark* NewTextMark(CMarkList& list, double x, double y, std::u16string_view text,
                   std::int32_t step);
CMark* NewAngleMark(std::int32_t step, double radius, double startAngle, double endAngle,
                    CMarkList& list, double cx, double cy);
// Null when the points are closer than 0.001.
CMark* NewDistanceMark(std::int32_t step, double x2, double y2, CMarkList& list, double x1,
                       double y1);
CMark* LoadDistanceMark(std::int32_t step, double x2, double y2, double p0x, double p0y, double p3x,
                        double p3y, CMarkList& list, double x1, double y1);
CMark* NewRadiusMark(std::int32_t step, double radius, double pickX, double pickY, CMarkList& list,
                     double cx, double cy);
CMark* NewDiameterMark(std::int32_t step, double radius, double pickX, double pickY,
                       CMarkList& list, double cx, double cy);
CMark* LoadDiameterMark(std::int32_t step, double p2x, double p2y, double p0x, double p0y,
                        double radius, CMarkList& list, double p1x, double p1y);

}  // namespace jq
