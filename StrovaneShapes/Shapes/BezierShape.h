#pragma once
// A shape given point by point: one point list per subpath in unit
// coordinates, each the start knob followed by (first control point, second
// control point, end knob) per segment. A closed list of k segments has 3k
// points (the last segment ends at the start knob); an open one 3k + 2.

#include "StrovaneShapes/Shapes/DTSubpathPoints.h"
#include "StrovaneShapes/Shapes/Shape.h"

#include <optional>
#include <vector>

namespace zk {

class BezierShape : public Shape {
public:
    BezierShape() { subpaths_.emplace_back(); }

    Ref<Shape> copy() const override;
    std::string shapeName() const override { return "Bezier"; }
    bool isOpenShape() const override { return openShape_; }
    void setOpenShape(bool open) { openShape_ = open; }
    const std::vector<DTSubpathPoints>& unitPointSubpaths() const { return subpaths_; }
    void setUnitPointSubpaths(std::vector<DTSubpathPoints> subpaths) { subpaths_ = std::move(subpaths); }

    // The path of any point lists under this shape's open flag.
    VABezierPath pathFromSubpaths(const std::vector<DTSubpathPoints>& subpaths) const;
    std::optional<VABezierPath> unitStrokePath() const override;
    std::optional<VABezierPath> unitFillPath() const override { return unitStrokePath(); }

    size_t pointCount() const;
    bool isPathEmpty() const { return pointCount() < 4; }
    VAPoint unitPointAtIndex(size_t index) const;
    // Subpath and index within it of a point number.
    std::pair<size_t, size_t> indexPathForPointIndex(size_t index) const;
    std::vector<DTSubpathPoints> pointSubpathsByApplyingGraphicTransform(const VAAffineTransform& transform) const;
    DTSubpathPoints pointsWithGraphicTransform(const VAAffineTransform& transform) const;

    // Graphic bounds that, turned by `rotation` degrees about their centre,
    // cover the canvas point lists.
    VARect computeBoundsForSubpaths(const std::vector<DTSubpathPoints>& subpaths, double rotation) const;
    // A shape whose unit points are the canvas lists mapped back through
    // `graphicTransform`; the covering bounds go to `resultingBounds`.
    static Ref<BezierShape> bezierShapeWithScaledSubpaths(const std::vector<DTSubpathPoints>& subpaths, bool open,
                                                          const VAAffineTransform& graphicTransform, double rotation,
                                                          VARect* resultingBounds);
    static Ref<BezierShape> bezierShapeWithUnitPointSubpaths(std::vector<DTSubpathPoints> subpaths, bool open);
    // The list of a polygon through the corners: every side a straight
    // segment (3 points per corner).
    static DTSubpathPoints polygonPointList(const std::vector<VAPoint>& corners);

    // Same class and open flag, same list sizes, points within 0.01.
    bool isSimilarToShape(const Shape& other) const;

    void loadShapeData(const Value& data) override;
    std::optional<Value> shapeData() const override;

    // Angle in degrees in [0, 360) and distance about a centre, and back.
    static void convertPointToPolar(VAPoint point, VAPoint center, double* angle, double* length);
    static VAPoint convertPolarToPoint(double angle, double length, VAPoint center);

private:
    bool openShape_ = false;
    std::vector<DTSubpathPoints> subpaths_;
};

} // namespace zk
