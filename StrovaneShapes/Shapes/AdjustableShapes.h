#pragma once
// Computed shapes whose outline follows two parameters: an arrow and a
// double arrow (head length, shaft height), a wedge and an arc (start and
// end angle, degrees clockwise from the top) and a star (points, inner
// radius). `DTKnob` names one knob of a graphic or of its shape.

#include "StrovaneShapes/Shapes/DTSubpathPoints.h"
#include "StrovaneShapes/Shapes/Shape.h"

#include <cstdint>
#include <optional>

namespace zk {

struct DTKnob {
    int64_t knobNumber = 0;
    int32_t knobType = 0;
    // The adjustable points of a shape are knobs 11, 12, ... of this type.
    static constexpr int32_t adjustableType = 4;
    friend bool operator==(const DTKnob&, const DTKnob&) = default;
};

// Appends a circular arc about `center` from `startDegrees` to `endDegrees`
// with angles growing (clockwise on a y-down canvas), drawing a line from
// the current point to the arc's start when the path is not empty.
void appendArc(VABezierPath& path, VAPoint center, double radius, double startDegrees, double endDegrees);
// The same with angles falling instead when `clockwise` (in the sense of
// y-up drawing).
void appendArc(VABezierPath& path, VAPoint center, double radius, double startDegrees, double endDegrees,
               bool clockwise);

class AdjustableShape : public CustomShape {
public:
    // The adjustable points in unit coordinates mapped through `transform`.
    virtual DTSubpathPoints pointsWithGraphicTransform(const VAAffineTransform& transform) const = 0;
    // Point `knob - 11` mapped through the transform; (0, 0) without one.
    VAPoint pointForKnob(const DTKnob& knob, const VAAffineTransform& transform) const;
    bool isEqualToShape(const Shape& other) const override;
    bool isSimilarToShape(const Shape& other) const;
    void resetPath() override { CustomShape::resetPath(); }

protected:
    virtual std::pair<double, double> parameters() const = 0;
    void discardPaths() const { cachedPath_.reset(); }
    mutable std::optional<VABezierPath> cachedPath_;
};

class DTAdjustableArrowShape : public AdjustableShape {
public:
    Ref<Shape> copy() const override;
    std::string shapeName() const override { return "AdjustableArrow"; }
    double inspectorPosition() const override { return double(10.05f); }
    double arrowWidth() const { return arrowWidth_; }
    double shaftHeightRatio() const { return shaftHeightRatio_; }
    void setArrowWidth(double width, double ratio);
    void loadShapeData(const Value& data) override;
    std::optional<Value> shapeData() const override;
    // Paths exist only for a size.
    std::optional<VABezierPath> unitStrokePath() const override;
    std::optional<VABezierPath> unitFillPath() const override { return unitStrokePath(); }
    std::optional<VABezierPath> strokePathForSize(double width, double height) const override;
    std::optional<VABezierPath> fillPathForSize(double width, double height) const override
    {
        return strokePathForSize(width, height);
    }
    // The head meets the shaft at a point that depends on the owning
    // graphic's width: none without a graphic.
    DTSubpathPoints pointsWithGraphicTransform(const VAAffineTransform& transform) const override;

protected:
    std::pair<double, double> parameters() const override { return {arrowWidth_, shaftHeightRatio_}; }
    double arrowWidth_ = 54;
    double shaftHeightRatio_ = 0.5;
};

class DTAdjustableDoubleArrowShape : public DTAdjustableArrowShape {
public:
    Ref<Shape> copy() const override;
    std::string shapeName() const override { return "AdjustableDoubleArrow"; }
    double inspectorPosition() const override { return double(10.1f); }
    std::optional<VABezierPath> strokePathForSize(double width, double height) const override;
};

class DTAdjustableWedgeShape : public AdjustableShape {
public:
    Ref<Shape> copy() const override;
    std::string shapeName() const override { return "AdjustableWedge"; }
    double inspectorPosition() const override { return double(10.2f); }
    double startAngle() const { return startAngle_; }
    double endAngle() const { return endAngle_; }
    void setAngle(double degrees, bool isStartAngle);
    void loadShapeData(const Value& data) override;
    std::optional<Value> shapeData() const override;
    std::optional<VABezierPath> unitStrokePath() const override;
    std::optional<VABezierPath> unitFillPath() const override { return unitStrokePath(); }
    VARect scaleRect() const override;
    DTSubpathPoints pointsWithGraphicTransform(const VAAffineTransform& transform) const override;
    // The closed wedge of the angles at a size.
    VABezierPath fillPathWithSize(double width, double height) const;

protected:
    std::pair<double, double> parameters() const override { return {startAngle_, endAngle_}; }
    double startAngle_ = 330;
    double endAngle_ = 30;
};

// An open wedge: strokes as the arc, fills as the wedge.
class DTAdjustableArcShape : public DTAdjustableWedgeShape {
public:
    Ref<Shape> copy() const override;
    std::string shapeName() const override { return "AdjustableArc"; }
    bool isOpenShape() const override { return true; }
    std::optional<VABezierPath> unitStrokePath() const override;
    std::optional<VABezierPath> unitFillPath() const override { return fillPathWithSize(1, 1); }
};

class DTAdjustableStarShape : public AdjustableShape {
public:
    Ref<Shape> copy() const override;
    std::string shapeName() const override { return "AdjustableStar"; }
    double inspectorPosition() const override { return double(10.3f); }
    double innerRadius() const { return innerRadius_; }
    int64_t starPoints() const { return starPoints_; }
    // Clamped to 3..32 and 0..1.
    void setStarPoints(int64_t points);
    void setInnerRadius(double radius);
    void loadShapeData(const Value& data) override;
    std::optional<Value> shapeData() const override;
    std::optional<VABezierPath> unitStrokePath() const override;
    std::optional<VABezierPath> unitFillPath() const override { return unitStrokePath(); }
    VARect scaleRect() const override;
    VAPoint innerPointAtIndex(int64_t index) const;
    VAPoint outerPointAtIndex(int64_t index) const;
    DTSubpathPoints pointsWithGraphicTransform(const VAAffineTransform& transform) const override;

protected:
    std::pair<double, double> parameters() const override { return {innerRadius_, double(starPoints_)}; }
    double innerRadius_ = double(0.381966f);
    int64_t starPoints_ = 5;
};

} // namespace zk
