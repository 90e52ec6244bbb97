#pragma once
// Which numbers an element can be drawn from, one rule for the main program's readers and the
// preview's, so that a preview never shows an element that opening the file leaves out.
// Beyond kLargestDrawable a coordinate (mm), radius or angle (degrees or radians) is garbage: no
// machine works at that size. Within it, what readers derive from the values (a line's length
// and direction, an arc's angles and end points) stays finite, so an element whose own values
// pass can be drawn whole; a value a reader derives further (a bulge's centre, an ellipse's
// axis) is checked by the same rule before it is drawn.

#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace wedm {

inline constexpr double kLargestDrawable = 1e9;

inline bool Drawable(double v) {
    return std::isfinite(v) && std::fabs(v) <= kLargestDrawable;
}

inline bool AllDrawable(const double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!Drawable(values[i])) {
            return false;
        }
    }
    return true;
}

inline bool AllDrawable(std::initializer_list<double> values) {
    return AllDrawable(values.begin(), values.size());
}

// Within this of zero a coordinate is zero, as the main program's own points have it.
inline constexpr double kSnapToZero = 1e-6;

inline double SnapNearZero(double v) {
    return std::fabs(v) < kSnapToZero ? 0.0 : v;
}

// The sizes below which an element has no extent a machine could cut. A line shorter than
// kShortestLine stays out in silence: real drawings hold many such leftovers of their editing.
// An arc or circle of a radius below kSmallestArc, or an arc whose ends lie closer than that
// (shorter than it, for an arc by angles), is a degenerate record: a reader tells it.
inline constexpr double kShortestLine = 0.002;
inline constexpr double kSmallestArc = 0.001;

inline bool CircleHasExtent(double radius) {
    return radius >= kSmallestArc;
}

inline bool ArcHasExtent(double radius, double a1, double a2) {
    return radius >= kSmallestArc && std::fabs(a2 - a1) * radius >= kSmallestArc;
}

// An arc by its centre and ends: both ends as far from the centre, and from each other, as the
// smallest arc's radius.
inline bool ArcByPointsHasExtent(double startRadius, double endRadius, double chord) {
    return startRadius >= kSmallestArc && endRadius >= kSmallestArc && chord >= kSmallestArc;
}

// An arc by angles whose gap to the whole circumference is below kWholeCircleWithin is the
// whole circle: no gap at any scale a machine or a screen shows, and a drawing's closed circles
// written as arcs stay closed.
inline constexpr double kWholeCircleWithin = 0.002;

inline bool ArcIsWholeCircle(double radius, double a1, double a2) {
    const double turn = 2.0 * 3.14159265358979323846;
    return std::fabs(turn * radius - std::fabs(a2 - a1) * radius) < kWholeCircleWithin;
}

}  // namespace wedm
