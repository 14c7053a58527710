#include "UI/ZKCAMonteCarloFrameLayer.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "UI/ZKCAGanttCell.h"

#include <algorithm>
#include <deque>
#include <map>

namespace zk {

namespace {
struct FrameCache {
    std::map<double, Ref<Image>> images;
    std::deque<double> order;  // heights, oldest first
};
FrameCache& monteCarloFrameCache()
{
    static FrameCache shared;
    return shared;
}
} // namespace

ZKCAMonteCarloFrameLayer::ZKCAMonteCarloFrameLayer()
{
    for (Ref<Layer>* part : {&leftEnd_, &middle_, &rightEnd_}) {
        *part = make<Layer>();
        (*part)->setAnchorPoint({0, 0});
        addSublayer(*part);
    }
    leftEnd_->setContentsRect({0, 0, 0.5, 1});
    rightEnd_->setContentsRect({0.5, 0, 0.5, 1});
}

void ZKCAMonteCarloFrameLayer::setBounds(const Rect& r)
{
    Layer::setBounds(r);
    double scale = ZKCAGanttCell::defaultContentsScale();
    Ref<Image> image = monteCarloFrameImageWithHeight(r.height() * (scale > 0 ? scale : 1));
    // Each pointed half is as wide as the frame is tall; only the image's
    // middle pixel column stretches between them.
    double h = r.height(), half = std::min(h, r.width() / 2);
    double column = image ? 1.0 / image->pixelWidth() : 0;
    middle_->setContentsRect({0.5 - column / 2, 0, column, 1});
    leftEnd_->setContentsRect({0, 0, 0.5 * half / std::max(h, 1.0), 1});
    rightEnd_->setContentsRect({1 - 0.5 * half / std::max(h, 1.0), 0, 0.5 * half / std::max(h, 1.0), 1});
    leftEnd_->setPosition({r.minX(), r.minY()});
    leftEnd_->setBounds({0, 0, half, h});
    middle_->setPosition({r.minX() + half, r.minY()});
    middle_->setBounds({0, 0, std::max(0.0, r.width() - 2 * half), h});
    rightEnd_->setPosition({r.maxX() - half, r.minY()});
    rightEnd_->setBounds({0, 0, half, h});
    for (Layer* part : {leftEnd_.get(), middle_.get(), rightEnd_.get()}) {
        part->setContentsScale(scale > 0 ? scale : 1);
        part->setContents(image);
    }
}

void ZKCAMonteCarloFrameLayer::drawFrameInRect(const Rect& r, DrawingContext& context)
{
    double radius = r.height() / 2;
    Path p;
    p.moveTo({r.minX() + radius + 0.5, r.minY() + 0.5});
    p.lineTo({r.maxX() - radius - 0.5, r.minY() + 0.5});
    p.lineTo({r.maxX() - 0.5, r.midY()});
    p.lineTo({r.maxX() - radius - 0.5, r.maxY() - 0.5});
    p.lineTo({r.minX() + radius + 0.5, r.maxY() - 0.5});
    p.lineTo({r.minX() + 0.5, r.midY()});
    p.closeSubpath();
    context.setFillColor(RGBAColor::white(0.9, 0.6));
    context.setStrokeColor({0.75, 0.75, 0.75, 1});
    context.fillPath(p);
    context.strokePath(p);
}

Ref<Image> ZKCAMonteCarloFrameLayer::monteCarloFrameImageWithHeight(double h)
{
    FrameCache& c = monteCarloFrameCache();
    if (auto it = c.images.find(h); it != c.images.end())
        return it->second;
    if (h < 1)
        return nullptr;
    BitmapContext context({2 * h, h}, 1);
    drawFrameInRect({0, 0, 2 * h, h}, context);
    Ref<Image> image = context.makeImage();
    if (c.order.size() >= cacheLimit) {
        c.images.erase(c.order.front());
        c.order.pop_front();
    }
    c.images.emplace(h, image);
    c.order.push_back(h);
    return image;
}

size_t ZKCAMonteCarloFrameLayer::cachedImageCount() { return monteCarloFrameCache().images.size(); }

bool ZKCAMonteCarloFrameLayer::drawInVectorContext(DrawingContext& context)
{
    Rect b = bounds();
    drawFrameInRect({b.minX() + b.height() / 2, b.minY(), b.width(), b.height()}, context);
    return true;
}

} // namespace zk
