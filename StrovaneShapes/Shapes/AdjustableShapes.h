#pragma once
// Computed shapes whose outline follows two parameters: an arrow and a
// double arrow (head length, shaft height), a wedge and an arc (start and
// end angle, degrees clockwise from the top) and a star (points, inner
// radius). `DTKnob` names one knob of a graphic or of its shape.

#include "StrovaneShapes/Shapes/DTSubpathPoints.h"
#include "StrovaneShapes/Shapes/Shape.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace zk {

class UndoManager;

struct DTKnob {
    int64_t knobNumber = 0;
    int32_t knobType = 0;
    // The adjustable points of a shape are knobs 11, 12, ... of this type.
    static constexpr int32_t adjustableType = 4;
    static DTKnob knobWithNumber(int64_t number, int32_t type) { return {number, type}; }
    friend bool operator==(const DTKnob&, const DTKnob&) = default;
};

// What adjustable shapes need of the shaped graphic that owns them: its
// geometry and transforms, the change notices a knob drag sends, and how
// its knobs are hit.
class AdjustableShapeGraphic : public Object {
public:
    virtual VARect geometricBounds() const = 0;
    // Unit coordinates onto the canvas (size, rotation, flips, centre).
    virtual VAAffineTransform transform() const = 0;
    virtual VAAffineTransform inverseTransform() const = 0;
    // Where knobs are drawn, and the flips alone.
    virtual VAAffineTransform knobTransform() const { return transform(); }
    virtual VAAffineTransform flippednessTransform() const { return {}; }
    // Whether the graphic is on a canvas (not a preview or palette image).
    virtual bool hasModel() const { return true; }
    virtual void willChange() {}
    virtual void didChange(int64_t) {}
    virtual void resetPath() {}
    virtual void resetConnections(UndoManager*) {}
    // Tells the graphic's group, if any, that its bounds changed.
    virtual void groupContainedGraphicDidChangeBounds(UndoManager*) {}
    virtual bool sizesToFitText() const { return false; }
    virtual void setTextFlow(int64_t, UndoManager*) {}
    // Whether the text is placed by the shape's text bounds, and placing it
    // in new ones.
    virtual bool textUseDefaultScale() const { return false; }
    virtual void setTextPositionForTextBounds(VARect, UndoManager*) {}
    // The knob size at knob scale 1, and whether a point hits a knob drawn
    // at a place.
    virtual double handleSize() const { return 6; }
    virtual bool hitKnob(VAPoint knobPoint, VAPoint point, double knobSize) const
    {
        return std::abs(point.x - knobPoint.x) <= knobSize / 2 && std::abs(point.y - knobPoint.y) <= knobSize / 2;
    }
    // Whether Shift is held during the current drag.
    virtual bool isShiftKeyDown() const { return false; }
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
    // The graphic that owns the shape (held weakly).
    Ref<AdjustableShapeGraphic> graphic() const { return graphic_.lock(); }
    void setGraphic(AdjustableShapeGraphic* graphic) { graphic_ = Weak<AdjustableShapeGraphic>(graphic); }
    // The first adjustable point whose knob the point hits, at the knob
    // scale; none when no knob is hit or there is no graphic.
    std::optional<DTKnob> knobUnderPoint(VAPoint point, double knobScale, const VAAffineTransform& transform) const;
    // A drag of an adjustable knob to a canvas point; true when the shape
    // changed. The shape registers no undo of its parameters.
    virtual bool moveAdjustableKnob(int64_t knob, VAPoint point, UndoManager* undoManager) = 0;
    bool isEqualToShape(const Shape& other) const override;
    bool isSimilarToShape(const Shape& other) const;
    void resetPath() override { CustomShape::resetPath(); }

protected:
    virtual std::pair<double, double> parameters() const = 0;
    void discardPaths() const { cachedPath_.reset(); }
    // The graphic rebuilds its path; with text placed by the shape, the text
    // moves to the new text bounds.
    void notifyPathChanged() const;
    void updateTextPosition(UndoManager* undoManager) const;
    // The start of a drag of the wedge's or star's knobs: the point in unit
    // coordinates, after the kept paths are dropped and the graphic told;
    // none without a graphic or when the knob does not move.
    std::optional<VAPoint> beginUnitKnobDrag(AdjustableShapeGraphic* graphic, int64_t knob, VAPoint point);
    mutable std::optional<VABezierPath> cachedPath_;
    Weak<AdjustableShapeGraphic> graphic_;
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
    // graphic's width and flips: none without a graphic.
    DTSubpathPoints pointsWithGraphicTransform(const VAAffineTransform& transform) const override;
    bool moveAdjustableKnob(int64_t knob, VAPoint point, UndoManager* undoManager) override;

protected:
    std::pair<double, double> parameters() const override { return {arrowWidth_, shaftHeightRatio_}; }
    // The head length drawn for a size.
    double headLength(double width, double height, double previewDivisor) const;
    double arrowWidth_ = 54;
    double shaftHeightRatio_ = 0.5;
};

class DTAdjustableDoubleArrowShape : public DTAdjustableArrowShape {
public:
    Ref<Shape> copy() const override;
    std::string shapeName() const override { return "AdjustableDoubleArrow"; }
    double inspectorPosition() const override { return double(10.1f); }
    std::optional<VABezierPath> strokePathForSize(double width, double height) const override;
    DTSubpathPoints pointsWithGraphicTransform(const VAAffineTransform& transform) const override;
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
    bool moveAdjustableKnob(int64_t knob, VAPoint point, UndoManager* undoManager) override;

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
    bool moveAdjustableKnob(int64_t knob, VAPoint point, UndoManager* undoManager) override;

protected:
    std::pair<double, double> parameters() const override { return {innerRadius_, double(starPoints_)}; }
    double innerRadius_ = double(0.381966f);
    int64_t starPoints_ = 5;
};

} // namespace zk
