#include "UI/ZKPlainBarLayer.h"

#include "Model/Plan/ZKTask.h"
#include "Model/ViewState/ZKGanttStyle.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Style/VSStyle.h"
#include "UI/ZKCABarColorReference.h"
#include "UI/ZKStyleColors.h"
#include "UI/ZKUIAppearance.h"

#include <cmath>

namespace zk {

ZKGanttRowLayerFactory& ZKGanttRowLayerFactory::shared()
{
    static ZKGanttRowLayerFactory factory{[] { return Ref<ZKGanttBarLayer>(make<ZKPlainBarLayer>()); }, {}, {}, {}};
    return factory;
}

void ZKPlainBarLayer::setColorStyle(VSStyle* style, bool desaturate)
{
    if (!style)
        return;
    ZKBarColors c = barColorsForStyle(styleColor(style, ZKGanttStyle::fillColor()), styleColor(style, ZKGanttStyle::strokeColor()),
                                      styleColor(style, ZKGanttStyle::completionColor()),
                                      ZKUIAppearance::appearance().strokeBarOutlines, desaturate, false);
    fill_ = c.fill;
    stroke_ = c.stroke;
    completion_ = c.completion;
    flat_ = false;
    barDidChange();
}

void ZKPlainBarLayer::setFlatFillColor(const RGBAColor& color)
{
    fill_ = stroke_ = completion_ = color;
    flat_ = true;
    barDidChange();
}

double ZKPlainBarLayer::rowBarHeight() const { return bounds().height(); }

double ZKPlainBarLayer::barHeight() const
{
    double h = rowBarHeight(), m = std::floor(h / 5);
    switch (taskType()) {
    case ZKTask::Milestone: return h - 2;
    case ZKTask::Group:
    case ZKTask::Hammock: return h - m;
    default: return h - 2 * m;
    }
}

double ZKPlainBarLayer::barEndingWidth() const
{
    double h = rowBarHeight(), m = std::floor(h / 5);
    return taskType() == ZKTask::Milestone ? std::ceil((h - 2) / 2) : std::ceil((h - 2 * m) / 2);
}

Rect ZKPlainBarLayer::internalBarRect() const
{
    Rect b = bounds();
    double h = barHeight();
    if (isTopHalf()) {
        double t = std::floor(h / 2 + 1);
        return {b.minX(), b.minY() + b.height() - t, b.width(), t};
    }
    if (isBottomHalf())
        return {b.minX(), b.minY(), b.width(), std::floor(h / 2)};
    return {b.minX(), b.minY() + std::ceil((b.height() - h) / 2), b.width(), h};
}

bool ZKPlainBarLayer::drawInVectorContext(DrawingContext& context)
{
    Rect r = internalBarRect();
    if (r.width() <= 0 || r.height() <= 0)
        return true;
    context.saveGState();
    context.setLineWidth(1);
    context.setFillColor(fill_);
    context.setStrokeColor(stroke_);
    Rect line = r.insetBy(0.5, 0.5);
    switch (taskType()) {
    case ZKTask::Milestone: {
        // A diamond as wide as it is tall, centred in the bar.
        double cx = r.midX(), cy = r.midY(), s = std::min(r.width(), r.height()) / 2 - 0.5;
        Path p;
        p.moveTo({cx, cy - s});
        p.lineTo({cx + s, cy});
        p.lineTo({cx, cy + s});
        p.lineTo({cx - s, cy});
        p.closeSubpath();
        context.fillPath(p);
        if (!flat_)
            context.strokePath(p);
        break;
    }
    case ZKTask::Group: {
        // A slim bar whose ends hang down in points over the first and last
        // child.
        double body = std::floor(r.height() * 2 / 3), foot = std::min(r.height() - body + 2, line.width() / 2);
        Path p;
        p.moveTo({line.minX(), line.minY()});
        p.lineTo({line.maxX(), line.minY()});
        p.lineTo({line.maxX(), line.minY() + body + foot - 1});
        p.lineTo({line.maxX() - foot, line.minY() + body - 1});
        p.lineTo({line.minX() + foot, line.minY() + body - 1});
        p.lineTo({line.minX(), line.minY() + body + foot - 1});
        p.closeSubpath();
        context.fillPath(p);
        if (!flat_)
            context.strokePath(p);
        break;
    }
    case ZKTask::Hammock: {
        Rect band{line.minX(), line.minY() + std::floor(r.height() * 0.25), line.width(), line.height() - std::floor(r.height() * 0.25)};
        context.fillRect(band);
        if (!flat_)
            context.strokeRect(band);
        break;
    }
    default: {
        double radius = flat_ ? 0 : std::floor(r.height() * ZKUIAppearance::appearance().taskBarRoundedProportion);
        Path bar = Path::roundedRect(line, radius);
        context.fillPath(bar);
        if (!flat_ && completionWidth() > 0) {
            context.saveGState();
            context.clipToPath(bar);
            context.setFillColor(completion_);
            Rect done{r.minX(), r.minY() + std::floor(r.height() / 3), std::min(completionWidth(), r.width()), std::ceil(r.height() / 3)};
            context.fillRect(done);
            context.restoreGState();
        }
        if (!flat_)
            context.strokePath(bar);
        break;
    }
    }
    context.restoreGState();
    return true;
}

} // namespace zk
