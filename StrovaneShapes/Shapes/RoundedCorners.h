#pragma once
// Rounding the corners between straight segments of orthogonal lines and
// shapes.

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

namespace zk {

// A copy of the path with each corner between two lines replaced by an arc
// of `radius` (less where the legs are short). For a closed shape the corner
// at the start is rounded too, and every leg is shared by its two corners.
VABezierPath replaceCornersWithRadius(const VABezierPath& path, double radius, bool closedShape);

// The corner at `middle` between the legs to `before` and `after`: answers
// the radius used (0: no corner), moves `after` to where the arc meets the
// second leg, and appends the arc (with the line leading to it) to `arc`
// when given.
double cornerRadius(VAPoint before, VAPoint middle, VAPoint& after, double maxRadius, bool halfBefore,
                    bool halfAfter, double lineWidth, VABezierPath* arc);

} // namespace zk
