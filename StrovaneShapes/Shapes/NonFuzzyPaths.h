#pragma once
// Snapping the horizontal and vertical straight segments of a path to device
// pixels, so that thin lines and the edges of fills look sharp. `device`
// maps path coordinates to device pixels. The path itself is never changed.

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

namespace zk {

// Lines: a line of odd device width lands on pixel centres, of even width
// on pixel edges.
VABezierPath pathWithNonFuzzyLinesUsingTransform(const VABezierPath& path, const VAAffineTransform& device);
VABezierPath pathWithNonFuzzyLines(const VABezierPath& path, double scale);
// Fills: edges land on pixel edges; a path less than a pixel across stays.
VABezierPath pathWithNonFuzzyFillUsingTransform(const VABezierPath& path, const VAAffineTransform& device);
VABezierPath pathWithNonFuzzyFill(const VABezierPath& path, double scale);

} // namespace zk
