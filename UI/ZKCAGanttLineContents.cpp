#include "UI/ZKCAGanttLineContents.h"

#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "UI/ZKCABarColorReference.h"
#include "UI/ZKPixelCanvas.h"
#include "UI/ZKUIAppearance.h"

#include <list>
#include <unordered_map>

namespace zk {

namespace {

double thickness() { return ZKUIAppearance::appearance().dependencyLineThickness; }

// Line pieces: two pixels per point.
constexpr double pieceScale = 2;

void fillAndStroke(DrawingContext& c, const Path& p)
{
    c.fillPath(p);
    c.strokePath(p);
}

void drawCorner(DrawingContext& c, const ZKCABarColorReference& reference, const Rect& square)
{
    reference.setColorsOnContext(c);
    c.setLineWidth(1);
    Rect r = square.insetBy(-1, -1);
    Path triangle;
    triangle.moveTo({r.minX(), r.maxY()});
    triangle.lineTo({r.maxX(), r.minY()});
    triangle.lineTo({r.maxX(), r.maxY()});
    triangle.closeSubpath();
    c.fillPath(triangle);
    c.strokeLine({r.minX(), r.maxY()}, {r.maxX(), r.minY()});
}

struct CacheEntry {
    Ref<ZKCABarColorReference> key;
    Ref<ZKCAGanttLineContents> contents;
};
struct Cache {
    std::list<CacheEntry> order;  // least recently used first
    std::unordered_map<Ref<ZKCABarColorReference>, std::list<CacheEntry>::iterator, ZKCABarColorReferenceHash,
                       ZKCABarColorReferenceEqual>
        index;
};
Cache& cache()
{
    static Cache* shared = new Cache;
    return *shared;
}

} // namespace

Ref<ZKCAGanttLineContents> ZKCAGanttLineContents::contentsForReference(const Ref<ZKCABarColorReference>& reference)
{
    Cache& c = cache();
    if (auto found = c.index.find(reference); found != c.index.end()) {
        c.order.splice(c.order.end(), c.order, found->second);
        return found->second->contents;
    }
    auto contents = make<ZKCAGanttLineContents>(reference);
    c.order.push_back({reference, contents});
    c.index.emplace(reference, std::prev(c.order.end()));
    if (c.order.size() > cacheCapacity) {
        c.index.erase(c.order.front().key);
        c.order.pop_front();
    }
    return contents;
}

size_t ZKCAGanttLineContents::cachedCount() { return cache().order.size(); }

ZKCAGanttLineContents::ZKCAGanttLineContents(Ref<ZKCABarColorReference> reference) : reference_(std::move(reference)) {}

Ref<Image> ZKCAGanttLineContents::verticalLineImage()
{
    if (!vertical_) {
        double t = thickness();
        ZKPixelCanvas canvas(2 * t, 4, pieceScale);
        reference_->setColorsOnContext(canvas.context);
        canvas.context.setLineWidth(1);
        canvas.context.fillRect(Rect(0, 0, 2 * t, 4));
        canvas.context.strokeLine({0.5, 0}, {0.5, 4});
        canvas.context.strokeLine({2 * t - 0.5, 0}, {2 * t - 0.5, 4});
        vertical_ = canvas.context.makeImage();
    }
    return vertical_;
}

Ref<Image> ZKCAGanttLineContents::horizontalLineImage()
{
    if (!horizontal_) {
        double t = thickness();
        ZKPixelCanvas canvas(4, 2 * t, pieceScale);
        reference_->setColorsOnContext(canvas.context);
        canvas.context.setLineWidth(1);
        canvas.context.fillRect(Rect(0, 0, 4, 2 * t));
        canvas.context.strokeLine({0, 0.5}, {4, 0.5});
        canvas.context.strokeLine({0, 2 * t - 0.5}, {4, 2 * t - 0.5});
        horizontal_ = canvas.context.makeImage();
    }
    return horizontal_;
}

Ref<Image> ZKCAGanttLineContents::cornerImage()
{
    if (!corner_) {
        double t = thickness();
        ZKPixelCanvas canvas(2 * t, 2 * t, pieceScale);
        drawCorner(canvas.context, *reference_, Rect(0, 0, 2 * t, 2 * t));
        corner_ = canvas.context.makeImage();
    }
    return corner_;
}

Ref<Image> ZKCAGanttLineContents::cornerImageForBounds(const Rect& bounds) const
{
    double w = std::ceil(2 * bounds.size.width), h = std::ceil(2 * bounds.size.height);
    if (bounds.size.width <= 0 || bounds.size.height <= 0 || w < 1 || h < 1)
        return nullptr;
    double t = thickness();
    ZKPixelCanvas canvas(w, h, pieceScale);
    drawCorner(canvas.context, *reference_, Rect(bounds.origin.x, bounds.origin.y - (2 * t - h), 2 * t, 2 * t));
    return canvas.context.makeImage();
}

Ref<Image> ZKCAGanttLineContents::angledLineImageWithHeight(double height)
{
    // Heights follow the bar height, which zooming changes: keep a few,
    // dropping the lowest first.
    constexpr size_t keptHeights = 32;
    if (angled_.size() >= keptHeights && !angled_.count(height))
        angled_.erase(angled_.begin());
    Ref<Image>& slot = angled_[height];
    if (!slot) {
        double t = thickness(), side = 2 * height;
        ZKPixelCanvas canvas(side, side, pieceScale);
        reference_->setColorsOnContext(canvas.context);
        canvas.context.setLineWidth(1);
        Path band;
        band.moveTo({side - 2 * t + 0.5, -0.5});
        band.lineTo({0, side - 2 * t});
        band.lineTo({0, side});
        band.lineTo({side + 0.5, -0.5});
        band.closeSubpath();
        fillAndStroke(canvas.context, band);
        slot = canvas.context.makeImage();
    }
    return slot;
}

Ref<Image> ZKCAGanttLineContents::arrowImageWithArrowLength(double length, double s)
{
    // Kept whatever length later calls ask (the layer stretches it), but
    // drawn again for another display scale: a chart on a second screen
    // would otherwise show arrows of the wrong width.
    if (arrow_ && arrow_->scale() == s)
        return arrow_;
    const ZKUIAppearance& look = ZKUIAppearance::appearance();
    double t = thickness(), gap = look.dependencyArrowGapToTarget;
    double w = look.dependencyArrowFilled ? t + length : (length - gap) * 2 - 1;
    ZKPixelCanvas canvas(w * s, length * s, s);
    Rect r{0, 0, canvas.width, canvas.height};
    reference_->setColorsOnContext(canvas.context);
    canvas.context.setLineWidth(1);
    Path p;
    if (look.dependencyArrowFilled) {
        p.moveTo({r.midX() + t / 2, r.maxY()});
        p.lineTo({r.midX() + t / 2, r.maxY() - 0.5});
        p.lineTo({r.maxX() - 1, r.maxY() - 0.5});
        p.lineTo({r.midX(), r.minY() - gap});
        p.lineTo({r.minX() + 1, r.maxY() - 0.5});
        p.lineTo({r.midX() - t / 2, r.maxY() - 0.5});
        p.lineTo({r.midX() - t / 2, r.maxY()});
    } else {
        double T = t * s, u = T / 2, lo = r.minY() + gap * s + 0.5, hi = r.maxY() - 0.5;
        p.moveTo({r.midX() + u - 0.5, r.maxY()});
        p.lineTo({r.midX() + u - 0.5, lo + T - 0.5});
        p.lineTo({r.maxX() - u - 0.5, hi});
        p.lineTo({r.maxX() - 0.5, hi - T + 0.5});
        p.lineTo({r.midX(), lo});
        p.lineTo({r.minX() + 0.5, hi - T + 0.5});
        p.lineTo({r.minX() + u + 0.5, hi});
        p.lineTo({r.midX() - u + 0.5, lo + T - 0.5});
        p.lineTo({r.midX() - u + 0.5, r.maxY()});
    }
    p.closeSubpath();
    fillAndStroke(canvas.context, p);
    arrow_ = canvas.context.makeImage();
    return arrow_;
}

} // namespace zk
