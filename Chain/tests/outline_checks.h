#pragma once
// Checks on a preview layer's lines and arcs as one drawing: how its element ends join.

#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "curve_preview/preview_geometry.h"

namespace outline_checks {

struct Joints {
    std::size_t elements = 0;
    // Groups of elements joined end to end.
    std::size_t components = 0;
    // Element ends that meet no other element's end.
    std::size_t openEnds = 0;
    // Points where more than two element ends meet.
    std::size_t branches = 0;
};

struct End {
    double x;
    double y;
    std::size_t element;
};

inline std::size_t Root(std::vector<std::size_t>& parent, std::size_t i) {
    while (parent[i] != i) {
        i = parent[i] = parent[parent[i]];
    }
    return i;
}

// Ends closer than tol are one point.
inline Joints CheckJoints(const curves::CPrevLayer& layer, double tol = 1e-6) {
    std::vector<End> ends;
    std::size_t n = 0;
    for (const curves::CPrevLine& line : layer.lines) {
        ends.push_back({line.x1, line.y1, n});
        ends.push_back({line.x2, line.y2, n});
        ++n;
    }
    for (const curves::CPrevArc& arc : layer.arcs) {
        ends.push_back({arc.startX, arc.startY, n});
        ends.push_back({arc.endX, arc.endY, n});
        ++n;
    }
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    Joints joints;
    joints.elements = n;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        std::size_t meeting = 0;
        for (std::size_t j = 0; j < ends.size(); ++j) {
            if (j != i && std::hypot(ends[i].x - ends[j].x, ends[i].y - ends[j].y) < tol) {
                ++meeting;
                parent[Root(parent, ends[i].element)] = Root(parent, ends[j].element);
            }
        }
        if (meeting == 0) {
            ++joints.openEnds;
        } else if (meeting > 1) {
            ++joints.branches;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (Root(parent, i) == i) {
            ++joints.components;
        }
    }
    return joints;
}

// One chain: every element joined to the next, closed or with two free ends.
inline bool IsOneChain(const Joints& j, bool closed) {
    return j.elements > 0 && j.components == 1 && j.branches == 0 &&
           j.openEnds == (closed ? 0u : 2u);
}

// Points along an arc, its ends included.
inline std::vector<std::pair<double, double>> ArcSamples(const curves::CPrevArc& arc, int count) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= count; ++i) {
        const double a = arc.startAngle + (arc.endAngle - arc.startAngle) * i / count;
        points.emplace_back(arc.centreX + arc.radius * std::cos(a),
                            arc.centreY + arc.radius * std::sin(a));
    }
    return points;
}

}  // namespace outline_checks
