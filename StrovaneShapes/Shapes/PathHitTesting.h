#pragma once
// Comparing paths within a tolerance, finding the segment nearest a click,
// containment of points and paths, and merging collinear runs of lines.

#include "StrovaneShapes/Shapes/DTSubpathPoints.h"
#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include <cstddef>

namespace zk {

// Same element types, and points (not of closes) within 0.1 in x and y.
bool isEqualToBezierPath(const VABezierPath& path, const VABezierPath* other);
// Whether `point` lies within half the path's line width plus `padding` of
// the cubic (start, control1, control2, end); the nearest parameter is
// written out on a hit.
bool curvedLineHit(const VABezierPath& path, VAPoint point, VAPoint start, VAPoint end, VAPoint control1,
                   VAPoint control2, double* parameter, double padding);
// The element (from 1) passing nearest the point within the padding, 0 for
// none; its parameter there is written out.
size_t closestSegmentHitByPoint(const VABezierPath& path, VAPoint point, double* parameter, double padding);
bool closestPoint(const VABezierPath& path, VAPoint* result, VAPoint point, double withinDistance);
// Whether any subpath, judged alone, contains the point.
bool recursiveSubpathsContainPoint(const VABezierPath& path, VAPoint point);
// Whether every move, line and curve end point of `other` lies inside.
bool containsPath(const VABezierPath& path, const VABezierPath& other);
size_t subpathCount(const VABezierPath& path);
// Runs of lines in one direction become single lines.
VABezierPath replaceMultiSegmentStraightLinesWithSingleSegmentLines(const VABezierPath& path);

// The start point followed by three points per segment (two control points
// and the end; a line's control points are its ends). An open end is dropped
// for a closed shape and repeated otherwise.
DTSubpathPoints pointArrayForClosedPath(const VABezierPath& path, bool closed);

} // namespace zk
