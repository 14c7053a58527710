#include "UI/ZKBarImages.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "UI/ZKCABarColorReference.h"
#include "UI/ZKPathArcs.h"
#include "UI/ZKPixelCanvas.h"
#include "UI/ZKUIAppearance.h"

#include <cmath>
#include <list>
#include <unordered_map>

namespace zk {

double ZKBarShape::fullHeight() const { return (isTopHalf || isBottomHalf) ? 2 * realPointHeight : realPointHeight; }

int ZKBarShape::halfIndex() const { return isTopHalf ? 1 : isBottomHalf ? 2 : 0; }

double ZKBarShape::barHeight() const
{
    double h = fullHeight(), m = std::floor(h / 5);
    switch (taskType) {
    case 1: return h - 2;
    case 2:
    case 3: return h - m;
    default: return h - 2 * m;
    }
}

double ZKBarShape::endingWidth() const
{
    double h = fullHeight(), m = std::floor(h / 5);
    return taskType == 1 ? std::ceil((h - 2) / 2) : std::ceil((h - 2 * m) / 2);
}

double ZKBarShape::centerHeight() const
{
    double h = fullHeight(), m = std::floor(h / 5);
    double c = h - 2 * m;
    if (taskType == 2)
        c = groupDrawingStyle == 0 ? (h - m) - std::floor((h - m) / 3) : h - m;
    if (isTopHalf)
        return std::floor(c / 2 + 1);
    if (isBottomHalf)
        return std::floor(c / 2);
    return c;
}

double ZKBarShape::endingImageHeight() const
{
    double b = barHeight();
    if (isTopHalf)
        return std::floor(b / 2 + 1);
    if (isBottomHalf)
        return std::floor(b / 2);
    return b;
}

double ZKBarShape::lineWidth() const { return realPointHeight > 9 ? 1 : 0.5; }

void appendBarEndingOutline(Path& path, const ZKBarShape& shape, bool isLeft, const Rect& r)
{
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    const double width = r.width(), height = r.height();
    const double p = ZKUIAppearance::appearance().taskBarRoundedProportion;
    const double tip = isLeft ? x0 + 0.5 : x1 - 0.5;
    const double inner = isLeft ? x1 + 1 : x0 - 1;
    auto in = [isLeft](double x, double d) { return isLeft ? x + d : x - d; };
    // Arc angles: the tip lies at angle pi on the left, 0 on the right.
    const double bottom = -M_PI / 2, top = M_PI / 2;
    const double tipFromBottom = isLeft ? -M_PI : 0, tipToTop = isLeft ? M_PI : 0;
    lineOrMove(path, {inner, y0 + 0.5});
    switch (shape.taskType) {
    case 0: {
        bool split = isLeft ? shape.splitStart : shape.splitEnd;
        if (split) {
            if (isLeft) {
                path.lineTo({tip, y0 + 0.5});
                path.lineTo({x1, y1 - 0.5});
            } else {
                path.lineTo({x0, y0 + 0.5});
                path.lineTo({tip, y1 - 0.5});
            }
            path.lineTo({inner, y1 - 0.5});
            break;
        }
        double radius = p * height - 0.5, cx = in(tip, radius);
        if (shape.isBottomHalf && !shape.isTopHalf) {
            path.lineTo({cx, y0 + 0.5});
            appendArc(path, {cx, y0 + radius + 0.5}, radius, bottom, tipFromBottom);
            path.lineTo({tip, y1 - 0.5});
            path.lineTo({inner, y1 - 0.5});
        } else if (shape.isTopHalf) {
            path.lineTo({tip, y0 + 0.5});
            appendArc(path, {cx, y1 - radius - 0.5}, radius, tipToTop, top);
            path.lineTo({inner, y1 - 0.5});
        } else if (p >= 0.5) {
            path.lineTo({cx, y0 + 0.5});
            appendArc(path, {cx, r.midY()}, radius, bottom, isLeft ? -3 * M_PI / 2 : M_PI / 2);
            path.lineTo({inner, y1 - 0.5});
        } else {
            path.lineTo({cx, y0 + 0.5});
            appendArc(path, {cx, y0 + radius + 0.5}, radius, bottom, tipFromBottom);
            appendArc(path, {cx, y1 - radius - 0.5}, radius, tipToTop, top);
            path.lineTo({inner, y1 - 0.5});
        }
        break;
    }
    case 1:
        if (shape.isBottomHalf && !shape.isTopHalf) {
            path.lineTo({tip, y1 - 0.5});
            path.lineTo({inner, y1});
        } else if (shape.isTopHalf) {
            path.lineTo({tip, y0 + 0.5});
            path.lineTo({inner, y1});
        } else {
            double k = std::floor(static_cast<float>((height - 1) / 2));
            double edge = isLeft ? x1 : x0;
            path.lineTo({edge, y0 + 0.5});
            path.lineTo({tip, y0 + 0.5 + k});
            path.lineTo({edge, y0 + 0.5 + 2 * k});
            path.lineTo({inner, y0 + 0.5 + 2 * k});
        }
        break;
    case 2:
        if (shape.groupDrawingStyle == 0) {
            path.moveTo({inner, y1 - 0.5});
            path.lineTo({tip, y1 - 0.5});
            path.lineTo({tip, y0});
            path.lineTo({inner, y0 + (y1 - y0) / 3 + 1});
        } else {
            double radius = std::min(width, p * (height * 3 * 0.25) - 0.5);
            path.lineTo({tip, y0 + 0.5});
            appendArc(path, {in(tip, radius), y1 - radius - 0.5}, radius, tipToTop, top);
            path.lineTo({inner, y1 - 0.5});
        }
        break;
    case 3: {
        double q = std::floor(height * 0.25), d = 2 * std::floor((width - 1) / 2), radius = width - 1;
        appendArc(path, {in(tip, radius), y0 + 0.5 + radius}, radius, bottom, tipFromBottom);
        path.lineTo({tip, y1 - q - 0.5});
        path.lineTo({in(tip, d / 2), y1 - 0.5});
        path.lineTo({in(tip, d), y1 - q - 0.5});
        path.lineTo({inner, y1 - q - 0.5});
        break;
    }
    default: break;
    }
}

void drawBarEnding(DrawingContext& context, const ZKBarShape& shape, bool isLeft, bool complete,
                   const ZKCABarColorReference& reference, const Rect& rect, bool vector)
{
    const bool strokeOutlines = ZKUIAppearance::appearance().strokeBarOutlines;
    Rect r = strokeOutlines ? rect : rect.insetBy(-0.5, -0.5);
    context.setLineWidth(shape.lineWidth());
    Path outline;
    appendBarEndingOutline(outline, shape, isLeft, r);
    context.saveGState();
    reference.setColorsOnContext(context);
    context.fillPath(outline);
    context.restoreGState();
    if (!strokeOutlines)
        return;
    if (!vector) {
        context.clearStrokePath(outline);
        if (complete)
            return;
    }
    reference.setColorsOnContext(context);
    context.strokePath(outline);
}

void drawBarCenter(DrawingContext& context, const ZKBarShape& shape, const ZKCABarColorReference& reference, bool outlined,
                   const Rect& r)
{
    double w = shape.lineWidth();
    context.setLineWidth(w);
    reference.setColorsOnContext(context);
    if (!outlined) {
        context.fillRect(r);
        return;
    }
    Path band;
    band.moveTo({r.minX() - 2, r.minY() + w / 2});
    band.lineTo({r.maxX() + 2, r.minY() + w / 2});
    band.lineTo({r.maxX() + 2, r.maxY() - w / 2});
    band.lineTo({r.minX() - 2, r.maxY() - w / 2});
    band.closeSubpath();
    context.fillPath(band);
    context.strokePath(band);
}

void drawBarChevron(DrawingContext& context, const RGBAColor& fill, bool asSoonAsPossible, bool isMilestone, const Rect& rect)
{
    Rect r = rect.offsetBy(asSoonAsPossible ? -1 : 1, 0);
    Path path;
    int count = isMilestone ? 1 : 3;
    for (int i = 0; i < count; ++i) {
        double back = 6 + 6 * i, point = 2 + 6 * i;
        if (asSoonAsPossible) {
            path.moveTo({r.minX() + back, r.maxY()});
            path.lineTo({r.minX() + point, r.midY()});
            path.lineTo({r.minX() + back, r.minY()});
        } else {
            path.moveTo({r.maxX() - back, r.maxY()});
            path.lineTo({r.maxX() - point, r.midY()});
            path.lineTo({r.maxX() - back, r.minY()});
        }
    }
    context.saveGState();
    context.setStrokeColor({fill.red / 2, fill.green / 2, fill.blue / 2, 1});
    context.strokePath(path);
    context.restoreGState();
}


Ref<Image> newBarChevronImage(const ZKBarShape& shape, const RGBAColor& fill, bool asSoonAsPossible, double scale)
{
    bool milestone = shape.taskType == 1;
    Size size{milestone ? 6.0 : 18.0, (shape.isTopHalf || shape.isBottomHalf) ? 4.0 : 7.0};
    BitmapContext context(size, scale);
    context.setLineWidth(1);
    drawBarChevron(context, fill, asSoonAsPossible, milestone, Rect(0, 0, size.width, size.height));
    return context.makeImage();
}

Ref<Image> ZKBarColorContents::endingImage(const ZKBarShape& shape, double scale, bool isLeft, bool complete)
{
    int column = (isLeft ? shape.splitStart : shape.splitEnd) ? 4 : static_cast<int>(shape.taskType & 3);
    Ref<Image>& slot = (isLeft ? leftEdges_ : rightEdges_)[shape.halfIndex() * 5 + column];
    if (!slot) {
        ZKPixelCanvas canvas(shape.endingWidth() * scale, shape.endingImageHeight() * scale, scale);
        drawBarEnding(canvas.context, shape, isLeft, complete, *reference_,
                      Rect(0, 0, shape.endingWidth() * scale, shape.endingImageHeight() * scale), false);
        slot = canvas.context.makeImage();
    }
    return slot;
}

Ref<Image> ZKBarColorContents::centerImage(const ZKBarShape& shape, double scale, bool outlined)
{
    Ref<Image>& slot = centers_[shape.halfIndex() * 4 + (shape.taskType & 3)];
    if (!slot) {
        ZKPixelCanvas canvas(2 * scale, shape.centerHeight() * scale, scale);
        drawBarCenter(canvas.context, shape, *reference_, outlined, Rect(0, 0, 2 * scale, shape.centerHeight() * scale));
        slot = canvas.context.makeImage();
    }
    return slot;
}

namespace {

struct ContentsKey {
    double pixelHeight;
    Ref<ZKCABarColorReference> reference;
    bool operator==(const ContentsKey& o) const { return pixelHeight == o.pixelHeight && reference->isEqual(*o.reference); }
};
struct ContentsKeyHash {
    size_t operator()(const ContentsKey& k) const { return std::hash<double>()(k.pixelHeight) * 31 + k.reference->hash(); }
};

// Least recently used first.
struct ContentsCache {
    std::list<std::pair<ContentsKey, Ref<ZKBarColorContents>>> order;
    std::unordered_map<ContentsKey, decltype(order)::iterator, ContentsKeyHash> index;
};

ContentsCache& contentsCache()
{
    static ContentsCache* cache = new ContentsCache;
    return *cache;
}

} // namespace

Ref<ZKBarColorContents> ZKBarColorContents::contentsForBarHeight(double pixelHeight, const Ref<ZKCABarColorReference>& reference)
{
    ContentsCache& cache = contentsCache();
    ContentsKey key{pixelHeight, reference};
    if (auto found = cache.index.find(key); found != cache.index.end()) {
        cache.order.splice(cache.order.end(), cache.order, found->second);
        return found->second->second;
    }
    auto contents = make<ZKBarColorContents>(reference);
    cache.order.emplace_back(key, contents);
    cache.index.emplace(key, std::prev(cache.order.end()));
    if (cache.order.size() > cacheCapacity) {
        cache.index.erase(cache.order.front().first);
        cache.order.pop_front();
    }
    return contents;
}

size_t ZKBarColorContents::cachedCount() { return contentsCache().order.size(); }

} // namespace zk
