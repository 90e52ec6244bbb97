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

// Within 1e-6 of zero a coordinate read from a file is zero, as the main program's own points
// have it.
inline double SnapNearZero(double v) {
    return std::fabs(v) < 1e-6 ? 0.0 : v;
}

}  // namespace wedm
