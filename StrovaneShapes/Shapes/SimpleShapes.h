#pragma once
// Recognising a path that is exactly a line, a circle, an axis-aligned
// ellipse or an axis-aligned rectangle; the knob numbering of a bounding box,
// rotation about a centre and the circle through three points.

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include <cstdint>

namespace zk {

enum class DTSimpleShapeKind : uint64_t { Line = 1, Circle = 2, Ellipse = 3, Rectangle = 4 };

struct DTSimpleShapeInfo {
    DTSimpleShapeKind kind;
    // A line's ends; a circle's or ellipse's centre; a rectangle's opposite
    // corners.
    VAPoint points[4];
    // A circle's radius; an ellipse's horizontal and vertical radii.
    double radii[2];
};

// True, with `info` filled, when the path is one of the four shapes.
bool isSimpleShape(const VABezierPath& path, DTSimpleShapeInfo* info);

// Knobs 1 to 8 round a bounding box, as cells -1, 0, 1 in x and y.
bool DTKnobToXY(uint64_t knob, int64_t* x, int64_t* y);
uint64_t DTKnobFromXY(int64_t x, int64_t y);
VAPoint DTRotatePointByDegreesAboutCenter(double x, double y, double degrees, double centerX, double centerY);
// Not finite for three points on one line.
VAPoint DTCenterOfCircleFromThreePoints(double x1, double y1, double x2, double y2, double x3, double y3);

} // namespace zk
