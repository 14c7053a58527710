#pragma once
// The editable list of the points of one subpath: vertices and control
// points of bezier shapes, points of lines, adjustable points of computed
// shapes. Every operation holds the list's own lock.

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include "Platform/Foundation/Value.h"

#include <mutex>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace zk {

class DTSubpathPoints {
public:
    DTSubpathPoints() = default;
    explicit DTSubpathPoints(std::vector<VAPoint> points) : points_(std::move(points)) {}
    DTSubpathPoints(const DTSubpathPoints& other);
    DTSubpathPoints& operator=(const DTSubpathPoints& other);

    size_t count() const;
    // (0, 0) beyond the end.
    VAPoint pointAtIndex(size_t index) const;
    std::vector<VAPoint> points() const;
    // Ignored beyond the end.
    void setPoint(VAPoint point, size_t index);
    void addPoint(VAPoint point);
    // Appends beyond the end.
    void insertPoint(VAPoint point, size_t index);
    void removePointAtIndex(size_t index);
    void removeAllPoints();
    // Of each run of equal neighbours the last stays; answers the indexes
    // removed, numbered as before the call.
    std::set<size_t> removeAdjacentDuplicatePoints();
    void transform(const VAAffineTransform& transform);
    // Whether a point with exactly these coordinates is in the list.
    bool containsPoint(VAPoint point) const;

    // `point` moved onto the horizontal, vertical or diagonal through
    // `reference`.
    static VAPoint constrainPoint(VAPoint point, VAPoint reference);
    VAPoint constrainedPoint(VAPoint point, size_t index) const;
    VAPoint reverseConstrainedPoint(VAPoint point, size_t index) const;

    bool equalToSubpathPoints(const DTSubpathPoints& other) const;
    VARect bounds() const;
    VARect boundsExcludingPoint(size_t index) const;
    struct RotatedBounds {
        VAPoint center;
        double width, height;
    };
    RotatedBounds boundsAtAngle(double degrees) const;
    // How far the points stray from the line between the first and last.
    double deviance() const;

    // An array of point strings; reading no list gives two points (0, 0).
    Value listRepresentation() const;
    void loadListRepresentation(const Value* list);

private:
    struct PointHash {
        size_t operator()(const VAPoint& p) const;
    };
    VARect boundsLocked(std::optional<size_t> excluded) const;

    mutable std::recursive_mutex lock_;
    std::vector<VAPoint> points_;
    mutable std::optional<std::unordered_set<VAPoint, PointHash>> lookup_;
};

} // namespace zk
