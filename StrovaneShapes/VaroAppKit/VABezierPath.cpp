#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace zk {

namespace {

VAPoint lerp(VAPoint a, VAPoint b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Roots of a t² + b t + c in (0, 1).
int quadraticRootsInUnitInterval(double a, double b, double c, double roots[2])
{
    int count = 0;
    auto add = [&](double t) {
        if (t > 0 && t < 1)
            roots[count++] = t;
    };
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            add(-c / b);
        return count;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0)
        return 0;
    double s = std::sqrt(disc);
    // The numerically stable pair of roots.
    double q = -0.5 * (b + (b >= 0 ? s : -s));
    double r1 = q / a;
    double r2 = q != 0 ? c / q : r1;
    add(std::min(r1, r2));
    if (r2 != r1)
        add(std::max(r1, r2));
    return count;
}

double coordinate(const VAPoint& p, bool y) { return y ? p.y : p.x; }

// Parameters in (0, 1) where one coordinate of the cubic turns.
int extremeParameters(const VAPoint curve[4], bool y, double roots[2])
{
    double p0 = coordinate(curve[0], y), p1 = coordinate(curve[1], y), p2 = coordinate(curve[2], y),
           p3 = coordinate(curve[3], y);
    // dB/dt / 3 = a t² + b t + c
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    return quadraticRootsInUnitInterval(a, b, c, roots);
}

int lineWinding(VAPoint a, VAPoint b, VAPoint p)
{
    if (a.y <= p.y) {
        if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0)
            return 1;
    } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
        return -1;
    }
    return 0;
}

int curveWinding(const VAPoint curve[4], VAPoint p)
{
    double ymin = curve[0].y, ymax = curve[0].y, xmax = curve[0].x;
    for (int i = 1; i < 4; ++i) {
        ymin = std::min(ymin, curve[i].y);
        ymax = std::max(ymax, curve[i].y);
        xmax = std::max(xmax, curve[i].x);
    }
    if (p.y < ymin || p.y > ymax || p.x > xmax)
        return 0;
    double splits[4] = {0, 0, 0, 1};
    double roots[2];
    int count = extremeParameters(curve, true, roots);
    int n = 1;
    for (int i = 0; i < count; ++i)
        splits[n++] = roots[i];
    splits[n++] = 1;
    int winding = 0;
    // On each piece where y is monotonic, find the one crossing by bisection.
    for (int i = 0; i + 1 < n; ++i) {
        double t0 = splits[i], t1 = splits[i + 1];
        VAPoint a = VACurvePoint(curve, t0), b = VACurvePoint(curve, t1);
        bool upward = a.y <= p.y && b.y > p.y;
        bool downward = b.y <= p.y && a.y > p.y;
        if (!upward && !downward)
            continue;
        double lo = t0, hi = t1;
        for (int k = 0; k < 60 && hi - lo > 1e-15; ++k) {
            double mid = 0.5 * (lo + hi);
            double y = VACurvePoint(curve, mid).y;
            if ((y <= p.y) == upward)
                lo = mid;
            else
                hi = mid;
        }
        double x = VACurvePoint(curve, 0.5 * (lo + hi)).x;
        if (x > p.x)
            winding += upward ? 1 : -1;
    }
    return winding;
}

// ∫ x dy − y dx along the cubic; the integrand is of degree 5, so the
// three-point Gauss–Legendre rule is exact.
double curveAreaTerm(const VAPoint c[4])
{
    static const double nodes[3] = {0.5 - 0.5 * std::sqrt(0.6), 0.5, 0.5 + 0.5 * std::sqrt(0.6)};
    static const double weights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        double t = nodes[i], u = 1 - t;
        VAPoint p = VACurvePoint(c, t);
        double dx = 3 * (u * u * (c[1].x - c[0].x) + 2 * u * t * (c[2].x - c[1].x) + t * t * (c[3].x - c[2].x));
        double dy = 3 * (u * u * (c[1].y - c[0].y) + 2 * u * t * (c[2].y - c[1].y) + t * t * (c[3].y - c[2].y));
        sum += weights[i] * (p.x * dy - p.y * dx);
    }
    return sum;
}

std::string pointText(VAPoint p)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "{%.17g, %.17g}", p.x, p.y);
    return buffer;
}

std::optional<VAPoint> optionalPointFromText(const std::string& text)
{
    double x = 0, y = 0;
    if (std::sscanf(text.c_str(), " {%lf ,%lf }", &x, &y) != 2)
        return std::nullopt;
    return VAPoint{x, y};
}

} // namespace

VAPoint VACurvePoint(const VAPoint c[4], double t)
{
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

void VASplitBezierCurveTo(const VAPoint c[4], double t, VAPoint left[4], VAPoint right[4])
{
    VAPoint p01 = lerp(c[0], c[1], t), p12 = lerp(c[1], c[2], t), p23 = lerp(c[2], c[3], t);
    VAPoint p012 = lerp(p01, p12, t), p123 = lerp(p12, p23, t);
    VAPoint mid = lerp(p012, p123, t);
    VAPoint l[4] = {c[0], p01, p012, mid};
    VAPoint r[4] = {mid, p123, p23, c[3]};
    std::copy(l, l + 4, left);
    std::copy(r, r + 4, right);
}

void VAParameterizeCurve(const VAPoint c[4], VAPoint k[4])
{
    k[0] = c[0];
    k[1] = {3 * (c[1].x - c[0].x), 3 * (c[1].y - c[0].y)};
    k[2] = {3 * (c[2].x - 2 * c[1].x + c[0].x), 3 * (c[2].y - 2 * c[1].y + c[0].y)};
    k[3] = {c[3].x - 3 * c[2].x + 3 * c[1].x - c[0].x, c[3].y - 3 * c[2].y + 3 * c[1].y - c[0].y};
}

bool VAStraightLineHit(VAPoint start, VAPoint end, VAPoint point, double* parameter, double halfWidth)
{
    double dx = end.x - start.x, dy = end.y - start.y;
    double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((point.x - start.x) * dx + (point.y - start.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    double nx = start.x + t * dx - point.x, ny = start.y + t * dy - point.y;
    if (nx * nx + ny * ny > halfWidth * halfWidth)
        return false;
    if (parameter)
        *parameter = t;
    return true;
}

void VABezierPath::moveTo(VAPoint p)
{
    elements_.push_back({VAElementType::MoveTo, {p, p, p}});
}

void VABezierPath::lineTo(VAPoint p)
{
    // A drawn element needs a subpath: after a close it continues from the
    // closed subpath's start, on an empty path it starts at its own point.
    if (elements_.empty())
        moveTo(p);
    else if (elements_.back().type == VAElementType::ClosePath)
        moveTo(subpathStartForElement(elements_.size() - 1));
    elements_.push_back({VAElementType::LineTo, {p, p, p}});
}

void VABezierPath::curveTo(VAPoint control1, VAPoint control2, VAPoint end)
{
    if (elements_.empty())
        moveTo(end);
    else if (elements_.back().type == VAElementType::ClosePath)
        moveTo(subpathStartForElement(elements_.size() - 1));
    elements_.push_back({VAElementType::CurveTo, {control1, control2, end}});
}

void VABezierPath::closePath()
{
    if (elements_.empty() || elements_.back().type == VAElementType::ClosePath)
        return;
    elements_.push_back({VAElementType::ClosePath, {}});
}

void VABezierPath::appendPath(const VABezierPath& other)
{
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

VAPoint VABezierPath::subpathStartForElement(size_t index) const
{
    if (elements_.empty())
        return {};
    index = std::min(index, elements_.size() - 1);
    for (size_t i = index + 1; i-- > 0;)
        if (elements_[i].type == VAElementType::MoveTo)
            return elements_[i].points[0];
    return elements_[0].points[0];
}

VAPoint VABezierPath::elementEndPoint(size_t index) const
{
    const VAPathElement& element = elements_[index];
    switch (element.type) {
    case VAElementType::MoveTo:
    case VAElementType::LineTo:
        return element.points[0];
    case VAElementType::CurveTo:
        return element.points[2];
    case VAElementType::ClosePath:
        return subpathStartForElement(index);
    }
    return {};
}

std::optional<VAPoint> VABezierPath::currentPoint() const
{
    if (elements_.empty())
        return std::nullopt;
    return elementEndPoint(elements_.size() - 1);
}

VAPoint VABezierPath::currentPointForSegment(size_t index) const
{
    if (index == 0 || elements_.empty())
        return elements_.empty() ? VAPoint{} : elements_[0].points[0];
    return elementEndPoint(std::min(index, elements_.size()) - 1);
}

VARect VABezierPath::bounds() const
{
    if (elements_.empty())
        return {};
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    auto include = [&](VAPoint p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    for (size_t i = 0; i < elements_.size(); ++i) {
        const VAPathElement& element = elements_[i];
        if (element.type == VAElementType::MoveTo || element.type == VAElementType::LineTo) {
            include(element.points[0]);
        } else if (element.type == VAElementType::CurveTo) {
            VAPoint curve[4] = {currentPointForSegment(i), element.points[0], element.points[1], element.points[2]};
            include(curve[3]);
            for (bool y : {false, true}) {
                double roots[2];
                int count = extremeParameters(curve, y, roots);
                for (int k = 0; k < count; ++k)
                    include(VACurvePoint(curve, roots[k]));
            }
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

int VABezierPath::windingNumber(VAPoint p) const
{
    int winding = 0;
    VAPoint current{}, start{};
    bool open = false;
    auto closeSubpath = [&] {
        if (open && !(current == start))
            winding += lineWinding(current, start, p);
        open = false;
    };
    for (const VAPathElement& element : elements_) {
        switch (element.type) {
        case VAElementType::MoveTo:
            closeSubpath();
            current = start = element.points[0];
            open = true;
            break;
        case VAElementType::LineTo:
            winding += lineWinding(current, element.points[0], p);
            current = element.points[0];
            break;
        case VAElementType::CurveTo: {
            VAPoint curve[4] = {current, element.points[0], element.points[1], element.points[2]};
            winding += curveWinding(curve, p);
            current = element.points[2];
            break;
        }
        case VAElementType::ClosePath:
            closeSubpath();
            current = start;
            break;
        }
    }
    closeSubpath();
    return winding;
}

bool VABezierPath::containsPoint(VAPoint p) const
{
    return windingNumber(p) != 0;
}

double VABezierPath::signedArea() const
{
    double sum = 0;
    VAPoint current{}, start{};
    bool open = false;
    auto closeSubpath = [&] {
        if (open)
            sum += current.x * start.y - start.x * current.y;
        open = false;
    };
    for (const VAPathElement& element : elements_) {
        switch (element.type) {
        case VAElementType::MoveTo:
            closeSubpath();
            current = start = element.points[0];
            open = true;
            break;
        case VAElementType::LineTo:
            sum += current.x * element.points[0].y - element.points[0].x * current.y;
            current = element.points[0];
            break;
        case VAElementType::CurveTo: {
            VAPoint curve[4] = {current, element.points[0], element.points[1], element.points[2]};
            sum += curveAreaTerm(curve);
            current = element.points[2];
            break;
        }
        case VAElementType::ClosePath:
            closeSubpath();
            current = start;
            break;
        }
    }
    closeSubpath();
    return sum;
}

std::vector<VABezierPath> VABezierPath::divideMultiplePaths() const
{
    std::vector<VABezierPath> paths;
    for (const VAPathElement& element : elements_) {
        if (element.type == VAElementType::MoveTo || paths.empty()) {
            paths.emplace_back();
            paths.back().lineWidth_ = lineWidth_;
        }
        paths.back().elements_.push_back(element);
    }
    return paths;
}

VABezierPath VABezierPath::reversed() const
{
    VABezierPath result;
    result.lineWidth_ = lineWidth_;
    for (const VABezierPath& subpath : divideMultiplePaths()) {
        const auto& elements = subpath.elements_;
        bool closed = elements.back().type == VAElementType::ClosePath;
        size_t last = closed ? elements.size() - 2 : elements.size() - 1;
        result.moveTo(subpath.elementEndPoint(last));
        for (size_t i = last; i >= 1; --i) {
            const VAPathElement& element = elements[i];
            VAPoint before = subpath.elementEndPoint(i - 1);
            if (element.type == VAElementType::CurveTo)
                result.curveTo(element.points[1], element.points[0], before);
            else
                result.lineTo(before);
        }
        if (closed)
            result.closePath();
    }
    return result;
}

void VABezierPath::applyTransform(const VAAffineTransform& transform)
{
    for (VAPathElement& element : elements_)
        for (VAPoint& point : element.points)
            point = transform.apply(point);
}

VAPoint VABezierPath::pointAtPosition(VABezierPathPosition position) const
{
    if (position.segment < 0 || size_t(position.segment) >= elements_.size())
        return {};
    size_t index = size_t(position.segment);
    const VAPathElement& element = elements_[index];
    double t = position.parameter;
    VAPoint start = currentPointForSegment(index);
    switch (element.type) {
    case VAElementType::MoveTo:
        return element.points[0];
    case VAElementType::LineTo:
        return lerp(start, element.points[0], t);
    case VAElementType::CurveTo: {
        VAPoint curve[4] = {start, element.points[0], element.points[1], element.points[2]};
        return VACurvePoint(curve, t);
    }
    case VAElementType::ClosePath:
        return lerp(start, subpathStartForElement(index), t);
    }
    return {};
}

VAPoint VABezierPath::pointAtElementPosition(double position) const
{
    size_t n = elements_.size();
    if (n == 0)
        return {};
    if (n == 1 || !(position > 0))
        return elements_[0].points[0];
    position = std::min(position, 1.0);
    double scaled = position * double(n - 1);
    size_t segment = std::min(size_t(std::floor(scaled)) + 1, n - 1);
    return pointAtPosition({int64_t(segment), scaled - double(segment - 1)});
}

Value VABezierPath::propertyListRepresentation() const
{
    ValueArray elements;
    for (const VAPathElement& element : elements_) {
        ValueDictionary entry;
        entry["op"] = int(element.type);
        ValueArray points;
        int count = element.type == VAElementType::CurveTo ? 3 : element.type == VAElementType::ClosePath ? 0 : 1;
        for (int i = 0; i < count; ++i)
            points.emplace_back(pointText(element.points[size_t(i)]));
        if (count)
            entry["points"] = std::move(points);
        elements.emplace_back(std::move(entry));
    }
    ValueDictionary plist;
    plist["elements"] = std::move(elements);
    plist["lineWidth"] = lineWidth_;
    return plist;
}

std::optional<VABezierPath> VABezierPath::fromPropertyList(const Value& plist)
{
    if (!plist.isDictionary())
        return std::nullopt;
    const ValueDictionary& dictionary = plist.dictionaryValue();
    auto elements = dictionary.find("elements");
    if (elements == dictionary.end() || !elements->second.isArray())
        return std::nullopt;
    VABezierPath path;
    if (auto width = dictionary.find("lineWidth"); width != dictionary.end() && width->second.isNumber())
        path.lineWidth_ = width->second.doubleValue();
    for (const Value& entry : elements->second.arrayValue()) {
        if (!entry.isDictionary())
            return std::nullopt;
        const ValueDictionary& fields = entry.dictionaryValue();
        auto op = fields.find("op");
        if (op == fields.end() || !op->second.isNumber())
            return std::nullopt;
        int64_t type = op->second.integerValue();
        if (type < 0 || type > 3)
            return std::nullopt;
        size_t count = type == 2 ? 3 : type == 3 ? 0 : 1;
        std::array<VAPoint, 3> points{};
        auto list = fields.find("points");
        if (count) {
            if (list == fields.end() || !list->second.isArray() || list->second.arrayValue().size() != count)
                return std::nullopt;
            for (size_t i = 0; i < count; ++i) {
                const Value& text = list->second.arrayValue()[i];
                auto point = text.isString() ? optionalPointFromText(text.stringValue()) : std::nullopt;
                if (!point)
                    return std::nullopt;
                points[i] = *point;
            }
        }
        if (type == 0)
            points = {points[0], points[0], points[0]};
        else if (type == 1)
            points = {points[0], points[0], points[0]};
        if (type != 0 && path.elements_.empty())
            return std::nullopt;
        path.elements_.push_back({VAElementType(type), points});
    }
    return path;
}

} // namespace zk
