#include "StrovaneShapes/Shapes/NonFuzzyPaths.h"

#include "Platform/Foundation/Diagnostics.h"

#include <cmath>
#include <optional>

namespace zk {

namespace {

std::optional<VAAffineTransform> inverse(const VAAffineTransform& t)
{
    double det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    VAAffineTransform i;
    i.a = t.d / det;
    i.b = -t.b / det;
    i.c = -t.c / det;
    i.d = t.a / det;
    i.tx = -(i.a * t.tx + i.c * t.ty);
    i.ty = -(i.b * t.tx + i.d * t.ty);
    return i;
}

VAPoint& endPointOf(VAPathElement& element)
{
    return element.type == VAElementType::CurveTo ? element.points[2] : element.points[0];
}

VABezierPath snapped(const VABezierPath& path, const VAAffineTransform& t, bool fill)
{
    bool allZero = t.a == 0 && t.b == 0 && t.c == 0 && t.d == 0 && t.tx == 0 && t.ty == 0;
    auto back = inverse(t);
    if (allZero || !back || path.isEmpty())
        return path;
    double w = path.lineWidth();
    double c = fill ? 0 : std::fmod(0.5 * std::ceil(w * t.a + w * t.c), 1);
    VAPoint offset{c, t.d < 0 ? -c : c};
    auto snap = [&](VAPoint p) {
        VAPoint v = t.apply(p);
        VAPoint s = fill ? VAPoint{std::nearbyint(v.x), std::nearbyint(v.y)}
                         : VAPoint{std::nearbyint(v.x - offset.x / 2) + offset.x,
                                   std::nearbyint(v.y - offset.y / 2) + offset.y};
        return back->apply(s);
    };

    std::vector<VAPathElement> elements = path.elements();
    size_t n = elements.size();
    size_t subpathStart = 0;
    // Moves one coordinate of the point where element `i` ends (and of the
    // control points that coincided with it) to `value`.
    auto moveEnd = [&](size_t i, bool xAxis, double value) {
        VAPoint& end = endPointOf(elements[i]);
        VAPoint old = end;
        (xAxis ? end.x : end.y) = value;
        if (elements[i].type == VAElementType::MoveTo || elements[i].type == VAElementType::LineTo)
            elements[i].points[1] = elements[i].points[2] = end;
        if (elements[i].type == VAElementType::CurveTo && elements[i].points[1] == old)
            (xAxis ? elements[i].points[1].x : elements[i].points[1].y) = value;
        if (i + 1 < n && elements[i + 1].type == VAElementType::CurveTo && elements[i + 1].points[0] == old)
            (xAxis ? elements[i + 1].points[0].x : elements[i + 1].points[0].y) = value;
    };
    for (size_t i = 0; i < n; ++i) {
        VAPathElement& element = elements[i];
        if (element.type == VAElementType::MoveTo) {
            subpathStart = i;
            continue;
        }
        if (element.type == VAElementType::CurveTo || i == 0)
            continue;
        bool closing = element.type == VAElementType::ClosePath;
        VAPoint start = endPointOf(elements[i - 1]);
        VAPoint end = closing ? elements[subpathStart].points[0] : element.points[0];
        bool vertical = std::fabs(start.x - end.x) <= 1e-5;
        bool horizontal = std::fabs(start.y - end.y) <= 1e-5;
        if (!vertical && !horizontal)
            continue;
        VAPoint s = snap(end);
        if (vertical) {
            if (closing)
                moveEnd(subpathStart, true, s.x);
            else
                moveEnd(i, true, s.x);
            moveEnd(i - 1, true, s.x);
        }
        if (horizontal) {
            if (closing)
                moveEnd(subpathStart, false, s.y);
            else
                moveEnd(i, false, s.y);
            moveEnd(i - 1, false, s.y);
        }
    }
    // A trailing move goes onto its subpath's start.
    if (n >= 2 && elements[n - 1].type == VAElementType::MoveTo) {
        size_t move = n - 2;
        while (move > 0 && elements[move].type != VAElementType::MoveTo)
            --move;
        elements[n - 1].points = {elements[move].points[0], elements[move].points[0], elements[move].points[0]};
    }
    VABezierPath result = path;
    for (size_t i = 0; i < n; ++i)
        result.setElementPoints(i, elements[i].points);
    return result;
}

} // namespace

VABezierPath pathWithNonFuzzyLinesUsingTransform(const VABezierPath& path, const VAAffineTransform& device)
{
    return snapped(path, device, false);
}

VABezierPath pathWithNonFuzzyLines(const VABezierPath& path, double scale)
{
    return snapped(path, {scale, 0, 0, scale, 0, 0}, false);
}

VABezierPath pathWithNonFuzzyFillUsingTransform(const VABezierPath& path, const VAAffineTransform& device)
{
    if (path.isEmpty()) {
        logError("NOTREACHED: a fill without a path");
        return path;
    }
    VARect bounds = path.bounds();
    if (device.a != 0 && (bounds.width < 1 / device.a || bounds.height < 1 / device.a))
        return path;
    return snapped(path, device, true);
}

VABezierPath pathWithNonFuzzyFill(const VABezierPath& path, double scale)
{
    return pathWithNonFuzzyFillUsingTransform(path, {scale, 0, 0, scale, 0, 0});
}

} // namespace zk
