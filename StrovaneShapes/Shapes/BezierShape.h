#pragma once
// A shape given point by point: one point list per subpath in unit
// coordinates, each the start knob followed by (first control point, second
// control point, end knob) per segment. A closed list of k segments has 3k
// points (the last segment ends at the start knob); an open one 3k + 2.

#include "StrovaneShapes/Shapes/DTSubpathPoints.h"
#include "StrovaneShapes/Shapes/Shape.h"

#include <optional>
#include <set>
#include <vector>

namespace zk {

// What the point edits of a bezier shape ask of the graphic that owns it.
class BezierShapeGraphic {
public:
    virtual ~BezierShapeGraphic() = default;
    // Unit coordinates onto the canvas for the graphic's current bounds, and
    // for other bounds (centre, rotation and flips, then scale by the size).
    virtual VAAffineTransform transform() const = 0;
    virtual VAAffineTransform transformWithBounds(VARect bounds) const = 0;
    // Degrees.
    virtual double rotation() const = 0;
    // The stored bounds, before rotation.
    virtual VARect geometricBounds() const = 0;
};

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
    // Closed shapes for a graphic from one canvas point list, or from the
    // corners of a polygon (at least one), fitted to covering bounds under
    // the graphic's rotation.
    static Ref<BezierShape> bezierShapeWithScaledPoints(const DTSubpathPoints& canvasPoints,
                                                        const BezierShapeGraphic& graphic, VARect* resultingBounds);
    static Ref<BezierShape> bezierShapeWithPolygonPoints(const std::vector<VAPoint>& corners,
                                                         const BezierShapeGraphic& graphic, VARect* resultingBounds);
    // A shape with the subpaths of a canvas path, mapped through the
    // graphic's transform for its own bounds (when preserving them) or the
    // path's; none for a path without subpaths.
    static Ref<BezierShape> bezierShapeWithBezierPath(const VABezierPath& path, bool open, const BezierShapeGraphic& graphic,
                                                      bool preserveGraphicBounds, VARect* resultingBounds);
    // The first point list, none when there is none.
    std::optional<DTSubpathPoints> firstSegmentUnitPoints() const
    {
        return subpaths_.empty() ? std::nullopt : std::optional(subpaths_.front());
    }

    // Edits answer a new shape fitted to new graphic bounds (written to
    // `resultingBounds`); the receiver never changes. Knob numbers are point
    // numbers + 11.
    Ref<BezierShape> bezierShapeWithNewScaledSubpaths(const std::vector<DTSubpathPoints>& canvasSubpaths,
                                                      const BezierShapeGraphic& graphic, VARect& resultingBounds) const;
    // Moves each knob (and the control points either side of it) by `offset`.
    Ref<BezierShape> bezierShapeByMovingKnobs(const std::set<size_t>& knobs, VAPoint offset,
                                              const BezierShapeGraphic& graphic, VARect& resultingBounds) const;
    Ref<BezierShape> bezierShapeBySettingPoint(VAPoint canvasPoint, size_t pointIndex,
                                               const BezierShapeGraphic& graphic, VARect& resultingBounds) const;
    // `indexes` are point numbers + 1; none when too few points would stay.
    Ref<BezierShape> bezierShapeByDeletingKnobs(const std::set<size_t>& indexes, const BezierShapeGraphic& graphic,
                                                VARect& resultingBounds) const;
    // A knob on the segment near the canvas point; none when no segment is
    // within 20 units. The new knob's number goes to `knob`.
    Ref<BezierShape> bezierShapeByInsertingKnob(int64_t* knob, VAPoint canvasPoint, const BezierShapeGraphic& graphic,
                                                VARect& resultingBounds) const;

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
