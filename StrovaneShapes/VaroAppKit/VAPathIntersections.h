#pragma once
// Where two paths meet, exactly on curves: crossings, touches and stretches
// where they run along each other. Asked with the same path twice, each
// self-crossing is reported once, with its two passes as left and right.

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include <vector>

namespace zk {

// One path's part in an intersection.
struct VAIntersectionHalf {
    VABezierPathPosition position;
    // For a stretch run together: how far in parameter it runs along this
    // path from `position` (negative on the right half when the right path
    // runs the other way); 0 for a point.
    double distance = 0;
    // For paths of one orientation: +1 when this path's stretch after the
    // intersection lies inside the other path, -1 outside, 0 undecided
    // (touching, along, or at a corner). Equal for a plain crossing.
    int firstAspect = 0;
    int secondAspect = 0;
};

struct VAPathIntersection {
    VAPoint location;
    VAIntersectionHalf left;  // the receiver's
    VAIntersectionHalf right; // the argument's
};

std::vector<VAPathIntersection> allIntersections(const VABezierPath& path, const VABezierPath& other);

} // namespace zk
