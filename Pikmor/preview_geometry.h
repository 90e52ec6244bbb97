#pragma once
// The preview's own small geometry: lines and counter-clockwise arcs in plain lists, and
// the constructions the file readers need to turn a record into them. Millimetres and
// radians, y up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Pikmor/list_memory.h"
#include "platform/large_block.h"

namespace pikmor {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;
// The direction angle of a line too short to have one; drawn as a one-pixel mark.
inline constexpr double kShortLineAngle = -100.0;

struct CLine {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double angle = 0.0;
};

struct CArc {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    double r = 0.0;
};

struct CDot {
    double x = 0.0;
    double y = 0.0;
};

// For tests: called when set each time an element list is given room, with the number of
// elements it gets room for; throwing std::bad_alloc from it plays a list that cannot grow.
// Null in the program.
inline void (*elementListFault)(std::size_t elements) = nullptr;

// Element lists grow by push_back; `resize` leaves the new elements unwritten, for a
// caller that fills a large list in parts on several threads, each touching its own part
// of the memory first. Large lists live in large pages kept from load to load
// (list_memory.h).
template <class T>
struct ElementAllocator {
    using value_type = T;
    ElementAllocator() = default;
    template <class U>
    ElementAllocator(const ElementAllocator<U>&) noexcept {}
    // Under AddressSanitizer the ordinary heap keeps overruns visible.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr std::size_t kLargeList = static_cast<std::size_t>(-1);
#else
    static constexpr std::size_t kLargeList = wedm::kLargePageSize;
#endif
    T* allocate(std::size_t n) {
        if (elementListFault != nullptr) {
            elementListFault(n);
        }
        if (n * sizeof(T) < kLargeList) {
            return std::allocator<T>().allocate(n);
        }
        if (n > std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>())) {
            throw std::bad_array_new_length();
        }
        void* block = TakeListMemory(n * sizeof(T));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kLargeList) {
            std::allocator<T>().deallocate(p, n);
        } else {
            GiveBackListMemory(p, n * sizeof(T));
        }
    }
    template <class U>
    void construct(U*) noexcept {
        static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
    }
    template <class U, class First, class... Rest>
    void construct(U* p, First&& first, Rest&&... rest) {
        ::new (static_cast<void*>(p)) U(std::forward<First>(first), std::forward<Rest>(rest)...);
    }
    friend bool operator==(const ElementAllocator&, const ElementAllocator&) {
        return true;
    }
};

using CLineList = std::vector<CLine, ElementAllocator<CLine>>;
using CArcList = std::vector<CArc, ElementAllocator<CArc>>;
using CDotList = std::vector<CDot>;

// Direction angle in [0, 2 pi) with the main program's tolerance of 1e-6 on each axis.
double VectorAngle(double dx, double dy);

void AddLine(CLineList& list, double x1, double y1, double x2, double y2);
// False (nothing added) where the arc has no extent (wedm::ArcHasExtent).
bool AddArcByAngles(CArcList& list, double cx, double cy, double r, double a1, double a2);
// Counter-clockwise from start to end; false where the arc has no extent
// (wedm::ArcByPointsHasExtent).
bool AddArcByCentrePoints(CArcList& list, double cx, double cy, double sx, double sy, double ex,
                          double ey);

void ExtendBoundsByArc(const CArc& arc, double& minX, double& minY, double& maxX, double& maxY);

// Circular arcs approximating the elliptical arc (a cos t, b sin t), t from t1 to t2,
// turned by the axis angle and moved to the centre. At most kMaxEllipseArcs arcs.
inline constexpr int kMaxEllipseArcs = 2000;
void AddEllipseArcs(CArcList& list, double cx, double cy, double a, double b, double axisAngle,
                    double t1, double t2);

double TangentOfAngle(double angle);
// 1 with the intersection written into (x1, y1), 0 for parallel lines.
int IntersectLinesAtAngles(double& x1, double& y1, double angle1, double x2, double y2,
                           double angle2);

// The `order` basis values N(span - order + 1 .. span, order, t) at once, for t in the
// knot span [knots[span], knots[span + 1]), into `out`; false (nothing written) when the
// span needs knots past the end. A spline sampler evaluates x and y from one set.
bool BSplineBases(const double* knots, std::size_t count, std::size_t span, double t, int order,
                  double* out);

}  // namespace pikmor
