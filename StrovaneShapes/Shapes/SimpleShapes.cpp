#include "StrovaneShapes/Shapes/SimpleShapes.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

constexpr double kappa = 0.5522847498307936;

VAPoint operator+(VAPoint a, VAPoint b) { return {a.x + b.x, a.y + b.y}; }
VAPoint operator-(VAPoint a, VAPoint b) { return {a.x - b.x, a.y - b.y}; }
VAPoint operator*(double k, VAPoint a) { return {k * a.x, k * a.y}; }

VARect controlPointBounds(const VABezierPath& path)
{
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const VAPathElement& element : path.elements()) {
        int count = element.type == VAElementType::CurveTo ? 3 : element.type == VAElementType::ClosePath ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            const VAPoint& p = element.points[size_t(i)];
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    if (minX > maxX)
        return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

bool ellipse(const VABezierPath& path, DTSimpleShapeInfo* info)
{
    VARect bounds = controlPointBounds(path);
    if (bounds.width == 0 || bounds.height == 0)
        return false;
    if (path.elementTypeAt(0) != VAElementType::MoveTo)
        return false;
    for (size_t i = 1; i <= 4; ++i)
        if (path.elementTypeAt(i) != VAElementType::CurveTo)
            return false;
    double tx = bounds.width > 1 ? bounds.width / 65536 : 1.0 / 65536;
    double ty = bounds.height > 1 ? bounds.height / 65536 : 1.0 / 65536;
    VAPoint s = path.elementAt(0).points[0];
    VAPoint end = path.elementAt(4).points[2];
    if (std::fabs(end.x - s.x) > tx || std::fabs(end.y - s.y) > ty)
        return false;
    VAPoint centres[4], u[4], v[4];
    VAPoint a = s;
    for (size_t i = 0; i < 4; ++i) {
        const VAPathElement& curve = path.elementAt(i + 1);
        VAPoint b = curve.points[0], c = curve.points[1], d = curve.points[2];
        VAPoint quarter = (1 - kappa) * (a - d) + (c - b);
        if (quarter.x * quarter.x + quarter.y * quarter.y > 1e-8)
            return false;
        centres[i] = (1 / (2 * kappa)) * ((1 + kappa) * (a + d) - b - c);
        const double divisor = 1.3259792908064825;
        u[i] = (1 / divisor)
            * (-0.6481641954032815 * a + 1.4477152501692063 * b + 0.9531826402989438 * c - 1.7527336950648686 * d);
        v[i] = (1 / divisor)
            * (-1.7527336950648686 * a + 0.9531826402989438 * b + 1.4477152501692063 * c - 0.6481641954032815 * d);
        a = d;
    }
    double cx = (centres[0].x + centres[1].x + centres[2].x + centres[3].x) / 4;
    double cy = (centres[0].y + centres[1].y + centres[2].y + centres[3].y) / 4;
    double spreadX = 0, spreadY = 0;
    for (const VAPoint& o : centres) {
        spreadX += std::fabs(o.x - cx);
        spreadY += std::fabs(o.y - cy);
    }
    if (spreadX > 0.00152587890625 || spreadY > 0.00152587890625)
        return false;
    VAPoint pTerms[4] = {v[0], u[1], -1 * v[2], -1 * u[3]};
    VAPoint qTerms[4] = {u[0], -1 * v[1], -1 * u[2], v[3]};
    auto mean = [](const VAPoint terms[4]) {
        return VAPoint{(terms[0].x + terms[1].x + terms[2].x + terms[3].x) / 4,
                       (terms[0].y + terms[1].y + terms[2].y + terms[3].y) / 4};
    };
    VAPoint p = mean(pTerms), q = mean(qTerms);
    auto agrees = [](const VAPoint terms[4], VAPoint average) {
        for (int i = 0; i < 4; ++i) {
            if (std::fabs(terms[i].x - average.x) > std::max(5e-5 * std::fabs(average.x), 6.103515625e-05))
                return false;
            if (std::fabs(terms[i].y - average.y) > std::max(5e-5 * std::fabs(average.y), 6.103515625e-05))
                return false;
        }
        return true;
    };
    if (!agrees(pTerms, p) || !agrees(qTerms, q))
        return false;
    // Axes along x and y (or a circle): the cross terms cancel. The last
    // term absorbs rounding when both products are themselves near zero.
    double squaredSize = p.x * p.x + p.y * p.y + q.x * q.x + q.y * q.y;
    if (std::fabs(p.x * p.y + q.x * q.y) > 1e-5 * (std::fabs(p.x * p.y) + std::fabs(q.x * q.y)) + 1e-12 * squaredSize)
        return false;
    double rx = std::sqrt(p.x * p.x + q.x * q.x), ry = std::sqrt(p.y * p.y + q.y * q.y);
    info->points[0] = {cx, cy};
    if (std::fabs(rx - ry) < 1e-4 * (rx + ry)) {
        info->kind = DTSimpleShapeKind::Circle;
        info->radii[0] = (rx + ry) / 2;
    } else {
        info->kind = DTSimpleShapeKind::Ellipse;
        info->radii[0] = rx;
        info->radii[1] = ry;
    }
    return true;
}

bool rectangle(const VABezierPath& path, DTSimpleShapeInfo* info)
{
    if (path.elementTypeAt(0) != VAElementType::MoveTo)
        return false;
    for (size_t i = 1; i <= 3; ++i)
        if (path.elementTypeAt(i) != VAElementType::LineTo)
            return false;
    VARect bounds = controlPointBounds(path);
    double tx = bounds.width > 1 ? bounds.width / 65536 : 1.0 / 65536;
    double ty = bounds.height > 1 ? bounds.height / 65536 : 1.0 / 65536;
    VAPoint p0 = path.elementAt(0).points[0], p1 = path.elementAt(1).points[0], p2 = path.elementAt(2).points[0],
            p3 = path.elementAt(3).points[0];
    bool verticalFirst = std::fabs(p0.x - p1.x) <= tx && std::fabs(p1.y - p2.y) <= ty && std::fabs(p2.x - p3.x) <= tx
        && std::fabs(p3.y - p0.y) <= ty;
    bool horizontalFirst = std::fabs(p0.y - p1.y) <= ty && std::fabs(p1.x - p2.x) <= tx
        && std::fabs(p2.y - p3.y) <= ty && std::fabs(p3.x - p0.x) <= tx;
    if (!verticalFirst && !horizontalFirst)
        return false;
    info->kind = DTSimpleShapeKind::Rectangle;
    info->points[0] = p0;
    info->points[1] = p2;
    info->radii[0] = info->radii[1] = 0;
    return true;
}

} // namespace

bool isSimpleShape(const VABezierPath& path, DTSimpleShapeInfo* info)
{
    size_t n = path.elementCount();
    if (n == 2) {
        if (path.elementTypeAt(0) != VAElementType::MoveTo || path.elementTypeAt(1) != VAElementType::LineTo)
            return false;
        info->kind = DTSimpleShapeKind::Line;
        info->points[0] = path.elementAt(0).points[0];
        info->points[1] = path.elementAt(1).points[0];
        return true;
    }
    if (n < 2)
        return false;
    if (path.elementTypeAt(n - 1) == VAElementType::MoveTo && path.elementTypeAt(n - 2) == VAElementType::ClosePath) {
        if (n < 4)
            return false;
        --n;
    }
    if (n == 6 || (n == 5 && path.elementTypeAt(4) == VAElementType::CurveTo))
        if (ellipse(path, info))
            return true;
    if (n == 5 && path.elementTypeAt(4) == VAElementType::ClosePath)
        return rectangle(path, info);
    return false;
}

bool DTKnobToXY(uint64_t knob, int64_t* x, int64_t* y)
{
    static constexpr int64_t cells[9][2] = {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    if (knob < 1 || knob > 8)
        return false;
    *x = cells[knob][0];
    *y = cells[knob][1];
    return true;
}

uint64_t DTKnobFromXY(int64_t x, int64_t y)
{
    static constexpr uint64_t knobs[3][3] = {{1, 2, 3}, {8, 0, 4}, {7, 6, 5}};
    if (x < -1 || x > 1 || y < -1 || y > 1)
        return 0;
    return knobs[x + 1][y + 1];
}

VAPoint DTRotatePointByDegreesAboutCenter(double x, double y, double degrees, double centerX, double centerY)
{
    double radians = degrees * 0.017453292519943295;
    double s = std::sin(radians), c = std::cos(radians);
    double dx = x - centerX, dy = y - centerY;
    return {centerX + c * dx - s * dy, centerY + s * dx + c * dy};
}

VAPoint DTCenterOfCircleFromThreePoints(double x1, double y1, double x2, double y2, double x3, double y3)
{
    double s2 = x2 * x2 + y2 * y2 - (x1 * x1 + y1 * y1);
    double s3 = x3 * x3 + y3 * y3 - (x1 * x1 + y1 * y1);
    double d = 2 * ((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1));
    return {double(float((s2 * (y3 - y1) - s3 * (y2 - y1)) / d)), double(float((s3 * (x2 - x1) - s2 * (x3 - x1)) / d))};
}

} // namespace zk
