#pragma once
// Lengths of paths and the three ways of naming a place on them: element
// positions (every element after the first move an equal share of 0..1),
// length positions (a fraction of the path's length) and segment positions
// (element index and parameter).

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include <cstddef>

namespace zk {

// The element's point for a move or line, a curve's end point, and the
// path's first point for a close.
VAPoint segmentEndPoint(const VABezierPath& path, size_t index);
// The length of element `index` starting at `currentPoint`, which moves to
// the element's end.
double segmentLength(const VABezierPath& path, size_t index, VAPoint& currentPoint);
double segmentLength(const VABezierPath& path, size_t index);
double bezierLength(const VABezierPath& path);
// The length of a cubic: its control polygon, split in halves until the
// polygon is within `tolerance` of the chord.
double curveLength(const VAPoint curve[4], double tolerance);

double convertToNewPosition(const VABezierPath& path, double elementPosition);
double convertToOldPosition(const VABezierPath& path, double lengthPosition);

// The element position of the first point, moving from `position` in the
// direction of the distance's sign, whose straight-line distance from the
// starting point is |distance|; the start position when there is none.
double positionAtDistanceAlongPath(const VABezierPath& path, double distance, double position,
                                   bool allowMoveToAndCloseElements = false);
// The parameter of the cubic at which the arc from its start is `length` long.
double positionAlongArc(const VAPoint curve[4], double length);

} // namespace zk
