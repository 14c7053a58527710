#include "Platform/Layers/ShapeLayer.h"

namespace zk {

void ShapeLayer::drawShape(DrawingContext& context) const
{
    if (path_.isEmpty())
        return;
    if (fillColor_.alpha > 0) {
        context.setFillColor(fillColor_);
        context.fillPath(path_);
    }
    if (strokeColor_.alpha > 0 && lineWidth_ > 0) {
        context.saveGState();
        context.setStrokeColor(strokeColor_);
        context.setLineWidth(lineWidth_);
        context.setLineCap(cap_);
        context.setLineJoin(join_);
        context.setLineDash(0, dash_);
        context.strokePath(path_);
        context.restoreGState();
    }
}

bool ShapeLayer::drawInVectorContext(DrawingContext& context)
{
    drawShape(context);
    return true;
}

bool ShapeLayer::containsPoint(Point p) const
{
    if (fillColor_.alpha > 0)
        return path_.contains(p);
    // Stroked only: near the path's box is close enough for clicking.
    return path_.boundingRect().insetBy(-lineWidth_ / 2 - 2, -lineWidth_ / 2 - 2).contains(p);
}

Ref<Layer> ShapeLayer::makePresentationCopy() const
{
    auto copy = make<ShapeLayer>();
    copyPropertiesTo(*copy);
    copy->path_ = path_;
    copy->fillColor_ = fillColor_;
    copy->strokeColor_ = strokeColor_;
    copy->lineWidth_ = lineWidth_;
    copy->dash_ = dash_;
    copy->cap_ = cap_;
    copy->join_ = join_;
    return copy;
}

void GradientLayer::drawGradient(DrawingContext& context) const
{
    if (stops.empty())
        return;
    Rect b = bounds().standardized();
    Point start{b.minX() + startPoint.x * b.width(), b.minY() + startPoint.y * b.height()};
    Point end{b.minX() + endPoint.x * b.width(), b.minY() + endPoint.y * b.height()};
    context.saveGState();
    if (cornerRadius() > 0)
        context.clipToPath(Path::roundedRect(b, cornerRadius()));
    context.drawLinearGradient(stops, start, end, b);
    context.restoreGState();
}

bool GradientLayer::drawInVectorContext(DrawingContext& context)
{
    drawGradient(context);
    return true;
}

Ref<Layer> GradientLayer::makePresentationCopy() const
{
    auto copy = make<GradientLayer>();
    copyPropertiesTo(*copy);
    copy->stops = stops;
    copy->startPoint = startPoint;
    copy->endPoint = endPoint;
    return copy;
}

} // namespace zk
