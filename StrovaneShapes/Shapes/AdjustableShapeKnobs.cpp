// The knobs of adjustable shapes: where they are, which one a point hits,
// and what dragging one does to the shape's parameters.

#include "StrovaneShapes/Shapes/AdjustableShapes.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

constexpr double degrees = 180 / M_PI;

VAPoint mapped(const VAAffineTransform& first, const VAAffineTransform& second, VAPoint p)
{
    return second.apply(first.apply(p));
}

VAPoint unitVector(VAPoint from, VAPoint to)
{
    double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    return length > 0 ? VAPoint{dx / length, dy / length} : VAPoint{};
}

double dot(VAPoint a, VAPoint b) { return a.x * b.x + a.y * b.y; }

} // namespace

void AdjustableShape::notifyPathChanged() const
{
    if (Ref<AdjustableShapeGraphic> g = graphic())
        g->resetPath();
}

void AdjustableShape::updateTextPosition(UndoManager* undoManager) const
{
    Ref<AdjustableShapeGraphic> g = graphic();
    if (g && g->textUseDefaultScale())
        g->setTextPositionForTextBounds(scaleRect(), undoManager);
}

std::optional<DTKnob> AdjustableShape::knobUnderPoint(VAPoint point, double knobScale, const VAAffineTransform& transform) const
{
    Ref<AdjustableShapeGraphic> g = graphic();
    if (!g)
        return std::nullopt;
    double size = g->handleSize() * knobScale;
    DTSubpathPoints points = pointsWithGraphicTransform(transform);
    for (size_t i = 0; i < points.count(); ++i)
        if (g->hitKnob(points.pointAtIndex(i), point, size))
            return DTKnob{int64_t(11 + i), DTKnob::adjustableType};
    return std::nullopt;
}

std::optional<VAPoint> AdjustableShape::beginUnitKnobDrag(AdjustableShapeGraphic* g, int64_t knob, VAPoint p)
{
    if (!g)
        return std::nullopt;
    discardPaths();
    VAPoint q = g->inverseTransform().apply(p);
    if (q == pointForKnob({knob, DTKnob::adjustableType}, {}))
        return std::nullopt;
    g->willChange();
    return q;
}

// Arrows

DTSubpathPoints DTAdjustableArrowShape::pointsWithGraphicTransform(const VAAffineTransform&) const
{
    Ref<AdjustableShapeGraphic> g = graphic();
    if (!g)
        return {};
    double width = g->geometricBounds().width;
    double head = std::min(arrowWidth_, width);
    DTSubpathPoints points;
    VAPoint unit{width > 0 ? 0.5 - head / width : 0.5, -shaftHeightRatio_ / 2};
    points.addPoint(mapped(g->flippednessTransform(), g->knobTransform(), unit));
    return points;
}

DTSubpathPoints DTAdjustableDoubleArrowShape::pointsWithGraphicTransform(const VAAffineTransform& transform) const
{
    Ref<AdjustableShapeGraphic> g = graphic();
    if (!g)
        return {};
    double width = g->geometricBounds().width;
    double head = std::min(arrowWidth_, width / 2);
    DTSubpathPoints points;
    points.addPoint(transform.apply({width > 0 ? 0.5 - head / width : 0.5, -shaftHeightRatio_ / 2}));
    return points;
}

bool DTAdjustableArrowShape::moveAdjustableKnob(int64_t, VAPoint p, UndoManager* undoManager)
{
    Ref<AdjustableShapeGraphic> g = graphic();
    if (!g)
        return false;
    DTSubpathPoints current = pointsWithGraphicTransform(g->transform());
    if (current.count() > 0 && current.pointAtIndex(0) == p)
        return false;
    g->willChange();
    if (g->sizesToFitText())
        g->setTextFlow(0, undoManager);
    VAAffineTransform flip = g->flippednessTransform(), knob = g->knobTransform();
    VAPoint tail = mapped(flip, knob, {0.5, 0}), top = mapped(flip, knob, {0, -0.5}), centre = mapped(flip, knob, {0, 0});
    VAPoint e1 = unitVector(tail, centre), e2 = unitVector(centre, top);
    VAPoint offset{p.x - tail.x, p.y - tail.y};
    double length = dot(offset, e1), halfShaft = dot(offset, e2);
    VARect bounds = g->geometricBounds();
    length = std::max(0.0, std::min(length, bounds.width));
    halfShaft = std::max(0.0, std::min(halfShaft, bounds.height / 2));
    if (g->isShiftKeyDown()) {
        // Only the value that moved more changes.
        double startHalfShaft = shaftHeightRatio_ * bounds.height / 2;
        if (std::abs(length - arrowWidth_) > std::abs(halfShaft - startHalfShaft))
            halfShaft = startHalfShaft;
        else
            length = arrowWidth_;
    }
    arrowWidth_ = length;
    shaftHeightRatio_ = bounds.height > 0 ? halfShaft / (bounds.height / 2) : 0;
    g->resetPath();
    g->resetConnections(undoManager);
    g->didChange(1);
    g->groupContainedGraphicDidChangeBounds(undoManager);
    return true;
}

// Wedge and arc

bool DTAdjustableWedgeShape::moveAdjustableKnob(int64_t knob, VAPoint p, UndoManager* undoManager)
{
    Ref<AdjustableShapeGraphic> g = graphic();
    std::optional<VAPoint> unit = beginUnitKnobDrag(g.get(), knob, p);
    if (!unit)
        return false;
    VAPoint q = *unit;
    double angle = std::floor(std::atan2(q.y, q.x) * degrees) + 90;
    if (g->isShiftKeyDown())
        angle = std::floor(angle / 15) * 15;
    if (angle < 0)
        angle += 360;
    setAngle(angle, knob == 11);
    updateTextPosition(nullptr);
    g->resetPath();
    g->didChange(1);
    g->groupContainedGraphicDidChangeBounds(nullptr);
    g->resetConnections(undoManager);
    return true;
}

// Star

bool DTAdjustableStarShape::moveAdjustableKnob(int64_t knob, VAPoint p, UndoManager* undoManager)
{
    Ref<AdjustableShapeGraphic> g = graphic();
    std::optional<VAPoint> unit = beginUnitKnobDrag(g.get(), knob, p);
    if (!unit)
        return false;
    VAPoint q = *unit;
    if (knob == 12) {
        innerRadius_ = std::max(double(0.05f), std::min(1.0, 2 * std::hypot(q.x, q.y)));
        updateTextPosition(undoManager);
    } else {
        // The angle between the top tip and the second tip sets the count;
        // straight above the centre the division gives infinity.
        double count = std::floor(360 / std::abs(std::atan2(q.y, q.x) * degrees + 90));
        starPoints_ = int64_t(std::clamp(std::isnan(count) ? 32.0 : count, 3.0, 32.0));
    }
    g->resetPath();
    g->resetConnections(undoManager);
    g->didChange(1);
    return true;
}

} // namespace zk
