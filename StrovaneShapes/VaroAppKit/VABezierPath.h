#pragma once
// The diagram model's path: a sequence of move, line, cubic curve and close
// elements addressed by index. A close is an element of its own (it draws the
// straight segment back to its subpath's first point), so positions, lengths
// and partial paths can name it. Coordinates grow downward.

#include "Platform/Foundation/Value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zk {

struct VAPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const VAPoint&, const VAPoint&) = default;
};

struct VARect {
    double x = 0, y = 0, width = 0, height = 0;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct VAAffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    VAPoint apply(VAPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

enum class VAElementType : uint8_t { MoveTo = 0, LineTo = 1, CurveTo = 2, ClosePath = 3 };

// A place on a path: element index (the first move is 0) and the parameter
// within that element, 0 at its start and 1 at its end.
struct VABezierPathPosition {
    int64_t segment = 0;
    double parameter = 0;
};

struct VAPathElement {
    VAElementType type;
    // A move or line uses points[0]; a curve its first and second control
    // points and its end point; a close none.
    std::array<VAPoint, 3> points;
};

class VABezierPath {
public:
    void moveTo(VAPoint p);
    void lineTo(VAPoint p);
    void curveTo(VAPoint control1, VAPoint control2, VAPoint end);
    void closePath();
    void appendPath(const VABezierPath& other);
    void removeAllPoints() { elements_.clear(); }
    // Keeps the first `count` elements.
    void truncate(size_t count)
    {
        if (count < elements_.size())
            elements_.resize(count);
    }

    size_t elementCount() const { return elements_.size(); }
    bool isEmpty() const { return elements_.empty(); }
    const VAPathElement& elementAt(size_t index) const { return elements_[index]; }
    VAElementType elementTypeAt(size_t index) const { return elements_[index].type; }
    void setElementPoints(size_t index, const std::array<VAPoint, 3>& points) { elements_[index].points = points; }
    const std::vector<VAPathElement>& elements() const { return elements_; }

    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width; }

    // The end point of the last element (a close ends at its subpath's start).
    std::optional<VAPoint> currentPoint() const;
    // The current point before element `index`.
    VAPoint currentPointForSegment(size_t index) const;
    // The point an element ends at: a move's or line's point, a curve's end,
    // the subpath's first point for a close.
    VAPoint elementEndPoint(size_t index) const;
    // The first point of the subpath that element `index` belongs to.
    VAPoint subpathStartForElement(size_t index) const;

    // Bounds of the drawn outline (curve extremes, not control points).
    VARect bounds() const;
    // Non-zero winding; open subpaths count as closed.
    bool containsPoint(VAPoint p) const;
    int windingNumber(VAPoint p) const;
    // Twice the signed area enclosed (positive: clockwise on a y-down canvas).
    double signedArea() const;
    bool isClockwise() const { return signedArea() > 0; }

    VABezierPath reversed() const;
    // One path per subpath, each beginning with its move.
    std::vector<VABezierPath> divideMultiplePaths() const;
    void applyTransform(const VAAffineTransform& transform);

    VAPoint pointAtPosition(VABezierPathPosition position) const;
    // An element position: every element after the first takes an equal
    // share of 0..1.
    VAPoint pointAtElementPosition(double position) const;

    // Every element with its points, and the path rebuilt from it.
    Value propertyListRepresentation() const;
    static std::optional<VABezierPath> fromPropertyList(const Value& plist);

    friend bool operator==(const VABezierPath& a, const VABezierPath& b)
    {
        if (a.elements_.size() != b.elements_.size() || a.lineWidth_ != b.lineWidth_)
            return false;
        for (size_t i = 0; i < a.elements_.size(); ++i)
            if (a.elements_[i].type != b.elements_[i].type || a.elements_[i].points != b.elements_[i].points)
                return false;
        return true;
    }

private:
    std::vector<VAPathElement> elements_;
    double lineWidth_ = 1;
};

// Splits the cubic (p0, p1, p2, p3) at t into [0, t] and [t, 1].
void VASplitBezierCurveTo(const VAPoint curve[4], double t, VAPoint left[4], VAPoint right[4]);
// c0..c3 with B(t) = ((c3 t + c2) t + c1) t + c0.
void VAParameterizeCurve(const VAPoint curve[4], VAPoint coefficients[4]);
VAPoint VACurvePoint(const VAPoint curve[4], double t);
// Whether `point` lies within `halfWidth` of the segment from `start` to
// `end`; the parameter of the nearest point is written out.
bool VAStraightLineHit(VAPoint start, VAPoint end, VAPoint point, double* parameter, double halfWidth);

} // namespace zk
