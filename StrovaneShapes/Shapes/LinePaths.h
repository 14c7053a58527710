#pragma once
// Building the drawn path of a diagram line from its control points:
// straight lines, a cardinal spline through the points, an orthogonal route
// with a movable middle bar, or a bezier line with explicit control points.
// Every builder replaces the path's whole contents. y grows downward.

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include <cstdint>
#include <vector>

namespace zk {

// The direction in which a line leaves an end: 0 none, 1 up, 2 down,
// 3 right, 4 left.
VAPoint biasVector(uint64_t bias);
VAPoint oppositeBiasVector(uint64_t bias);
VAPoint movePointInDirection(uint64_t bias, VAPoint point, double distance);
bool biasIsHorizontal(uint64_t bias);
double signOfValue(double value);
uint64_t OrthogonalBias(VAPoint from, VAPoint to);

// How far the points stray from the line between the first and the last
// (the largest squared perpendicular distance over the squared length).
double pointDeviance(const std::vector<VAPoint>& points);

void replacePathWithStraightLines(VABezierPath& path, const std::vector<VAPoint>& points);
void replacePathWithOrthogonalLines(VABezierPath& path, const std::vector<VAPoint>& points, uint64_t startBias,
                                    uint64_t endBias, double startStandoff, double endStandoff, double barPosition);
void replacePathWithContinuousCurve(VABezierPath& path, const std::vector<VAPoint>& points, double alpha,
                                    bool addControlPointsAtEnds);
void replacePathWithContinuousClosedCurve(VABezierPath& path, const std::vector<VAPoint>& points, double alpha,
                                          bool addControlPointsAtEnds);
// Relative control points: per segment the first control point as an offset
// from its start and the second as an offset from its end.
void populateWithRelativeControlPoints(const VABezierPath& path, std::vector<VAPoint>& relative);
void replacePathWithBezierLine(VABezierPath& path, const std::vector<VAPoint>& points, std::vector<VAPoint>& relative);
void replaceStraightPathWithBezierLine(VABezierPath& path, const std::vector<VAPoint>& points,
                                      std::vector<VAPoint>& relative);
// The farthest crossing of the path along a bias direction from a point.
VAPoint mostDistantPointOnAxis(const VABezierPath& path, uint64_t bias, VAPoint point);

// The automatic bar position of a two-point orthogonal line, -1 when its
// route needs no bar.
double desiredBarPositionForPoints(const std::vector<VAPoint>& points, uint64_t startBias, uint64_t endBias,
                                   double startStandoff, double endStandoff);
VAPoint desiredControlPointForStartPoint(VAPoint start, VAPoint end, uint64_t startBias, uint64_t endBias,
                                         double startStandoff, double endStandoff, bool ignoreSmallStandoffs);

} // namespace zk
