#pragma once
// A wire path: the lead line from the machining start point to the cut-in
// point, then the contour's elements in travel order. The list owns its
// elements; list nodes never move, so element pointers and positions stay valid
// until the element itself is removed.

#include <cstdint>
#include <list>
#include <vector>

#include "JQ/code/arrow.h"
#include "JQ/code/track.h"
#include "JQ/model/element.h"

namespace jq {

class CTrackList {
  public:
    using Position = std::list<CTrack>::iterator;

    std::list<CTrack> tracks;

    // 0 empty; 1 start point recorded; 2 lead line added; 3 contour entered.
    std::int32_t state = 0;
    std::int32_t closed = 0;
    double endHalfAngle = 0.0;
    double startHalfAngle = 0.0;
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
    double cutInX = 0.0;
    double cutInY = 0.0;
    // Junctions already passed; a later element that reaches one is cut there.
    std::vector<CDot> stops;
    // Where code generation inserts its pause; null when none.
    CTrack* loopMark = nullptr;
    double overcut = 0.0;
    CArrow arrow;

    CTrackList() = default;
    CTrackList(const CTrackList&) = delete;
    CTrackList& operator=(const CTrackList&) = delete;

    // Building a path.
    void SetStartPoint(double x, double y);
    void LineTo(double x, double y);
    void AddTrack(const TrackGeometry& track);
    void AddTrackDirected(const TrackGeometry& track, int reverse);
    CTrack* AppendCopy(const CTrack& track, int reverse);
    int CopyContour(const CTrackList& source, int pass);
    int IsClosed();
    int SyncEndPoint();
    int MergeLeadLine();
    void RemoveAll();

    // Gap compensation.
    int OffsetPath(double value, double side, int reversed);
    int OffsetFrom(Position node, int reversed, double side, double value);
    int JoinCorner(CTrack& previous, CTrack& current);
    // Index (0 or 1) of the candidate point to keep at corner (cx, cy) of p.
    int ChooseIntersection(const TrackGeometry& p, const double x[2], const double y[2], double cx,
                           double cy) const;

    // Corner arcs.
    int RoundCorners(double radius);
    int FilletLineLine(double radius, Position p, Position q);
    int FilletLineArc(Position line, Position arc, int arcFirst, double radius);
    int FilletArcArc(double radius, Position p, Position q);
    int InsertCornerArc(Position p, Position q, char kind, double cx, double cy);

    // Measures, splitting and cut-loop preparation.
    double GetLength() const;
    int PointAtLength(double& x, double& y) const;
    void SplitAtLengthFromEnd(double d);
    int LeadSide(int sideFlag) const;
    void ComputeStartHalfAngle();
    void PrepareCutLoop(int finalPass, int splitActive, int reversed, int noOvercut);

  private:
    void SetEndPoint(TrackPoint p);
    Position Erase(Position at);
    int FinishFillet(Position p, Position q, char kind, const double x[2], const double y[2],
                     int count, TrackPoint corner);
};

}  // namespace jq
