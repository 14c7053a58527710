#pragma once
// Circular arcs appended to a path as cubic curves, for the shapes of bar
// endings and network nodes.

#include "Platform/Graphics/Path.h"

#include <cmath>

namespace zk {

// Appends the arc of `radius` about `center` from angle `from` to angle `to`
// (radians, x = cos, y = sin; `to` below `from` runs the other way). The arc
// is reached by a straight line from the path's current point, or starts a
// subpath when the path is empty.
inline void appendArc(Path& path, Point center, double radius, double from, double to)
{
    auto at = [&](double a) { return Point{center.x + radius * std::cos(a), center.y + radius * std::sin(a)}; };
    if (path.isEmpty())
        path.moveTo(at(from));
    else
        path.lineTo(at(from));
    if (radius <= 0)
        return;
    int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(to - from) / (M_PI / 2) - 1e-9)));
    double step = (to - from) / pieces;
    double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    for (int i = 0; i < pieces; ++i) {
        double a0 = from + i * step, a1 = a0 + step;
        Point p0 = at(a0), p1 = at(a1);
        path.curveTo({p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)}, {p1.x + k * std::sin(a1), p1.y - k * std::cos(a1)},
                     p1);
    }
}

// A line to `p`, or the start of a subpath when the path is empty.
inline void lineOrMove(Path& path, Point p)
{
    if (path.isEmpty())
        path.moveTo(p);
    else
        path.lineTo(p);
}

} // namespace zk
