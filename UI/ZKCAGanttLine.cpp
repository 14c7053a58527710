#include "UI/ZKCAGanttLine.h"

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Layers/Transaction.h"
#include "Platform/Style/Color.h"
#include "UI/ZKCABarColorReference.h"
#include "UI/ZKCAGanttLineContents.h"
#include "UI/ZKGanttCellHost.h"
#include "UI/ZKUIAppearance.h"

#include <cmath>

namespace zk {

namespace {

double lineThickness() { return ZKUIAppearance::appearance().dependencyLineThickness; }

// Takes a layer out of the tree and drops it.
void dropLayer(Ref<Layer>& layer)
{
    if (layer)
        layer->removeFromSuperlayer();
    layer = nullptr;
}

void attach(Layer* layer, Layer* to)
{
    if (layer && to && !layer->superlayer())
        to->addSublayer(Ref<Layer>(layer));
}

} // namespace

// Draws the whole line as one outline when its arrow layer is asked for
// vector output; draws nothing for the other layers.
class ZKCAGanttLine::VectorDrawer final : public LayerDelegate {
public:
    explicit VectorDrawer(ZKCAGanttLine* line) : line_(line) {}
    bool drawLayerInVectorContext(Layer& layer, DrawingContext& context) override
    {
        ZKCAGanttLine* line = line_.peek();
        if (line && &layer == line->arrow_.get())
            return line->drawArrowInVectorContext(context);
        return true;
    }

private:
    Weak<ZKCAGanttLine> line_;
};

const Ref<ZKCABarColorReference>& ZKCAGanttLine::defaultColorReference()
{
    static const Ref<ZKCABarColorReference> grey = [] {
        double v = static_cast<double>(0.6f);
        return make<ZKCABarColorReference>(std::array<double, 8>{v, v, v, 1, v, v, v, 1});
    }();
    return grey;
}

ZKCAGanttLine::ZKCAGanttLine(Ref<ZKDependency> dependency, ZKGanttLineEnd* prerequisite, ZKGanttLineEnd* dependent,
                             int32_t type)
    : ZKGanttLine(std::move(dependency), prerequisite, dependent, type)
{
    drawer_ = make<VectorDrawer>(this);
    setColorReference(defaultColorReference());
}

ZKCAGanttLine::~ZKCAGanttLine() { removeLayers(); }

void ZKCAGanttLine::setColorReference(const Ref<ZKCABarColorReference>& reference)
{
    if (contents_ && contents_->reference()->isEqual(*reference))
        return;
    contents_ = ZKCAGanttLineContents::contentsForReference(reference);
    adjustLayers();
}

ZKGanttLineLayerHost* ZKCAGanttLine::layerHost() const
{
    ZKGanttLineEnd* cell = prerequisiteCell();
    return cell ? dynamic_cast<ZKGanttLineLayerHost*>(cell->ganttView()) : nullptr;
}

void ZKCAGanttLine::updateFromDependency()
{
    if (removed_)
        return;
    ZKGanttLine::updateFromDependency();
    if (!contents_)
        return;  // still in the base constructor
    ZKGanttLineEnd* cell = prerequisiteCell();
    ZKGanttCellHost* host = cell ? cell->ganttView() : nullptr;
    int32_t mode = host ? host->viewMode() : ZKViewModePlan;
    if ((lineType() == 2 && mode == ZKViewModeActual) || (lineType() == 1 && mode == ZKViewModePlan))
        removeLayers();
    else
        adjustLayers();
}

void ZKCAGanttLine::setManualEndPoint(Point p)
{
    ZKGanttLine::setManualEndPoint(p);
    TransactionScope scope;
    adjustLayers();
}

void ZKCAGanttLine::prepareForRemoval()
{
    ZKGanttLine::prepareForRemoval();
    removeLayers();
    removed_ = true;
}

void ZKCAGanttLine::contentsScaleDidChange(double scale)
{
    if (contents_)
        contents_->invalidateArrowImage();
    for (Ref<Layer>& l : segments_)
        if (l)
            l->setContentsScale(scale);
    if (arrow_)
        arrow_->setContentsScale(scale);
    adjustLayers();
}

void ZKCAGanttLine::removeLayers()
{
    for (auto* group : {&segments_, &bands_})
        for (Ref<Layer>& l : *group)
            if (l)
                l->removeFromSuperlayer();
    for (Layer* l : {arrow_.get(), arrowBand_.get()})
        if (l)
            l->removeFromSuperlayer();
}

double ZKCAGanttLine::arrowLengthForBarHeight(double h)
{
    double length = std::max(4.0, std::floor(h / 5) - 1);
    if (static_cast<long>(length) % 2 != 0)
        length -= 1;
    return length;
}

std::pair<double, double> ZKCAGanttLine::angledLineHeightExtentForBarHeight(double h)
{
    double t = lineThickness();
    double tPrime = t + ((static_cast<long>(t) & 2) ? 1 : 0);
    double x = std::ceil(h / 2) - arrowLengthForBarHeight(h);
    if (static_cast<long>(x) & 2)
        x -= 1;
    return {tPrime, x - tPrime};
}

Ref<Layer> ZKCAGanttLine::newComponentLayer(double scale) const
{
    auto layer = make<Layer>();
    layer->setZPosition(6);
    layer->setDelegate(drawer_.get());
    layer->setContentsScale(scale);
    return layer;
}

Point ZKCAGanttLine::pixelAligned(Point p) const
{
    ZKGanttLineLayerHost* host = layerHost();
    if (!host)
        return {0, 0};
    double s = host->backingScale();
    return {std::round(p.x * s) / s, std::round(p.y * s) / s};
}

void ZKCAGanttLine::destroySegment(int index) { dropLayer(segments_[index]); }

void ZKCAGanttLine::adjustLayers()
{
    ZKGanttLineLayerHost* host = layerHost();
    ZKGanttLineEnd* prerequisite = prerequisiteCell();
    if (!host || !prerequisite || !contents_)
        return;
    const double barHeight = host->desiredBarHeightForCell(*prerequisite);
    const double AL = arrowLengthForBarHeight(barHeight);
    const auto [tPrime, extent] = angledLineHeightExtentForBarHeight(barHeight);
    const double sb = host->backingScale();
    const double p = host->singlePointHeight() / sb;
    const double W = std::max(p, lineThickness());
    const double opacity = lineType() == 2 ? 0.5 : 1.0;
    const bool toEnd = dependency() && dependency()->prerequisiteAlignedToEnd();
    const Rect R = attachmentRect(prerequisite);

    Ref<ZKTask> task = prerequisite->task();
    bool expandedGroup = task && task->isGroup() && prerequisite->isExpanded();
    double x0 = startX() + (toEnd ? -(p / 2 + W) : (p / 2 + W));
    double y0 = expandedGroup ? R.minY() + R.height() / 3 : R.midY();
    Point start = pixelAligned({x0, y0});
    x0 = start.x, y0 = start.y;
    Point endPt = endPoint();
    Point end = pixelAligned({endPt.x - W / 2, endPt.y - W / 2});
    const double x1 = end.x, y1 = end.y;
    double H = tPrime + extent;

    if (x0 == x1 && R.minX() < x0 && x0 < R.maxX()) {
        Point drop = pixelAligned({x0, y1 > R.midY() ? R.maxY() : R.minY()});
        x0 = drop.x, y0 = drop.y;
        destroySegment(0);
    } else {
        const double d = toEnd ? 1 : -1;
        double lo = std::min(x0 + d * tPrime - W, x0 + d * H - W), hi = std::max(x0 + d * tPrime - W, x0 + d * H - W);
        if (x1 >= lo && x1 <= hi) {
            H = std::floor(std::abs(x0 - x1));
            if (static_cast<long>(H) % 2 != 0)
                H += 1;
        }
        if (!segments_[0])
            segments_[0] = newComponentLayer(sb);
        Layer& first = *segments_[0];
        bool behind = (x0 > x1) == toEnd;
        if (behind) {
            first.setAnchorPoint({1, 0});
            first.setBounds(Rect(0, 0, W, H));
            first.setContents(contents_->verticalLineImage());
        } else {
            first.setAnchorPoint({0, 0});
            first.setBounds(Rect(0, 0, H, H));
            first.setContents(H > 0 ? contents_->angledLineImageWithHeight(H) : nullptr);
        }
        first.setContentsScale(sb);
        first.setPosition({x0, y0});
        first.setOpacity(opacity);
        first.setTransform(AffineTransform::scaling(d, y0 > y1 ? -1 : 1));
        y0 += y0 > y1 ? -H : H;
        if (!behind)
            x0 = x0 - d * W + d * H;
    }

    if (x1 == x0) {
        destroySegment(1), destroySegment(2), destroySegment(3);
    } else {
        const double dx = x0 < x1 ? 1 : -1, dy = y0 < y1 ? 1 : -1;
        const double D = std::abs(x1 - x0), C = std::min(D, W), CW = std::ceil((W + C) / 2);
        const double xBefore = x0;
        for (int i : {1, 3})
            if (!segments_[i])
                segments_[i] = newComponentLayer(sb);
        Layer& corner1 = *segments_[1];
        corner1.setBounds(Rect(0, 0, CW, C));
        corner1.setContents(C == W ? contents_->cornerImage() : contents_->cornerImageForBounds(corner1.bounds()));
        corner1.setOpacity(opacity);
        corner1.setPosition({x0, y0});
        corner1.setTransform(AffineTransform::scaling(dx, dy));
        corner1.setAnchorPoint({0, 0});
        if (dy < 0)
            y0 -= C;
        if (D > W) {
            if (!segments_[2])
                segments_[2] = newComponentLayer(sb);
            Layer& run = *segments_[2];
            x0 += dx * CW;
            run.setContents(contents_->horizontalLineImage());
            run.setContentsGravity(ContentsGravity::Resize);
            run.setAnchorPoint({x0 < x1 ? 0.0 : 1.0, 0});
            run.setPosition({x0, y0});
            run.setOpacity(opacity);
            run.setBounds(Rect(0, 0, std::abs(x1 - x0), W));
        } else {
            destroySegment(2);
        }
        Layer& corner2 = *segments_[3];
        corner2.setBounds(Rect(0, 0, std::floor(CW), C));
        corner2.setAnchorPoint({xBefore < x1 ? 1.0 : 0.0, y0 < y1 ? 1.0 : 0.0});
        corner2.setPosition({x1, y0});
        corner2.setContents(corner1.contents() ? Ref<Image>(corner1.contents()) : nullptr);
        corner2.setOpacity(opacity);
        corner2.setTransform(AffineTransform::scaling(-dx, -dy));
        if (dy > 0)
            y0 += C;
        x0 = x1;
    }

    if (!segments_[4])
        segments_[4] = newComponentLayer(sb);
    Layer& drop = *segments_[4];
    drop.setContents(contents_->verticalLineImage());
    drop.setContentsGravity(ContentsGravity::Resize);
    drop.setAnchorPoint({0, y0 < y1 ? 0.0 : 1.0});
    drop.setPosition({x0, y0});
    drop.setOpacity(opacity);
    drop.setBounds(Rect(0, 0, W, std::max(0.0, std::abs(y1 - y0) - AL)));

    if (!arrow_) {
        arrow_ = newComponentLayer(sb);
    }
    if (y0 > y1) {
        arrow_->setTransform(AffineTransform::translation(0, -AL).concatenated(AffineTransform::scaling(1, -1)));
        arrow_->setAnchorPoint({0, 0});
    } else {
        arrow_->setTransform(AffineTransform::identity());
        arrow_->setAnchorPoint({0, 1});
    }
    Ref<Image> head = contents_->arrowImageWithArrowLength(AL, sb);
    arrow_->setContents(head);
    double arrowWidth = head ? head->pixelWidth() / sb : 0;
    arrow_->setBounds(Rect(0, 0, arrowWidth, AL));
    arrow_->setPosition({x1 - (arrowWidth / 2 - W / 2), y1});
    arrow_->setOpacity(lineType() == 2 ? 0.3 : 1.0);

    Layer* root = host->layer();
    for (Ref<Layer>& l : segments_)
        attach(l.get(), root);
    attach(arrow_.get(), root);
    layoutCriticalPath(*host, W, H);
}

void ZKCAGanttLine::layoutCriticalPath(ZKGanttLineLayerHost& host, double W, double H)
{
    Ref<ZKCriticalPath> path;
    if (dependency() && host.showCriticalPath()) {
        Ref<ZKTask> from = dependency()->prerequisite(), to = dependency()->dependent();
        if (from && to)
            path = from->sharedCriticalPathWithTask(*to);
    }
    if (!path || !path->pathColor()) {
        for (Ref<Layer>& band : bands_)
            dropLayer(band);
        dropLayer(arrowBand_);
        return;
    }
    auto rgb = path->pathColor()->rgbComponents();
    RGBAColor color{rgb[0], rgb[1], rgb[2], path->pathColor()->alpha()};
    auto makeBand = [](Ref<Layer>& band) {
        if (!band) {
            band = make<Layer>();
            band->setZPosition(3);
            band->setAnchorPoint({0.5, 0.5});
            band->setCornerRadius(2);
        }
    };
    Layer* root = host.layer();
    for (int i = 0; i < 5; ++i) {
        if (!segments_[i]) {
            dropLayer(bands_[i]);
            continue;
        }
        makeBand(bands_[i]);
        Layer& band = *bands_[i];
        Rect f = segments_[i]->frame();
        band.setBackgroundColor(color);
        band.setPosition({f.midX(), f.midY()});
        if (i == 0) {
            AffineTransform m = segments_[0]->transform();
            band.setTransform(AffineTransform::rotation(m.a * m.d * M_PI / 4));
            band.setPosition({f.midX(), f.midY() + m.d * W / 2});
            band.setBounds(Rect(0, 0, H * std::sqrt(2.0), W + 4));
        } else if (i == 2) {
            band.setBounds(Rect(0, 0, f.width() + 2, f.height() + 4));
        } else if (i == 4) {
            band.setBounds(Rect(0, 0, f.width() + 4, f.height() + 2));
        } else {
            band.setBounds(Rect(0, 0, f.width() + 2, f.height() + 2));
        }
        attach(&band, root);
    }
    makeBand(arrowBand_);
    Rect a = arrow_->frame();
    arrowBand_->setBackgroundColor(color);
    arrowBand_->setPosition({a.midX(), a.midY()});
    arrowBand_->setBounds(Rect(0, 0, a.width() + 2, a.height() + 4));
    attach(arrowBand_.get(), root);
}

bool ZKCAGanttLine::drawArrowInVectorContext(DrawingContext& x)
{
    ZKGanttLineLayerHost* host = layerHost();
    ZKGanttLineEnd* prerequisite = prerequisiteCell();
    if (!host || !prerequisite || !contents_)
        return true;
    const ZKUIAppearance& look = ZKUIAppearance::appearance();
    const double t = lineThickness();
    const double barHeight = host->desiredBarHeightForCell(*prerequisite);
    const double AL = arrowLengthForBarHeight(barHeight);
    const auto [tPrime, extent] = angledLineHeightExtentForBarHeight(barHeight);
    const bool toEnd = dependency() && dependency()->prerequisiteAlignedToEnd();
    const Rect R = attachmentRect(prerequisite);

    x.saveGState();
    // Draw in the chart's coordinates rather than the arrow layer's.
    x.concat(arrow_->transformToSuperlayer().inverted());
    Point e = endPoint();
    const double ex = e.x, ey = e.y, sx = startX(), my = R.midY();
    double V = sx, U = sx;
    if (sx != ex) {
        double H = tPrime + extent, d = toEnd ? 1 : -1, b = d * H / 2, c = sx - b;
        if (c < R.minX())
            V = R.minX() + H / 2 + t - b;
        else if (c > R.maxX())
            V = R.maxX() - H / 2 - t - b;
        else
            V = sx - b;
        U = sx + b;
    }
    Path path;
    path.moveTo({std::floor(V) - t / 2, my});
    const bool side = (my > ey) != (V > ex);
    const bool kink = (U > V) != (ex > V);
    Layer* run = segments_[2].get();
    Layer* drop = segments_[4].get();
    double nearX = 0, farX = 0;
    if (run) {
        Rect f = run->frame();
        nearX = ex > V ? f.minX() : f.maxX();
        farX = ex > V ? f.maxX() : f.minX();
        double y = side ? f.minY() + 0.5 : f.maxY() - 0.5;
        if (ex > V && kink)
            path.lineTo({nearX - t + 1, side ? f.maxY() - 0.5 : f.minY() + 0.5});
        path.lineTo({nearX, y});
        path.lineTo({farX, y});
    }
    if (drop) {
        Rect f = drop->frame();
        double from = ey > my ? f.minY() : f.maxY(), to = ey > my ? f.maxY() : f.minY();
        path.lineTo({f.minX() + 0.5, from});
        path.lineTo({f.minX() + 0.5, to});
    }
    const double dir = ey > my ? 1 : -1, tip = ey + 0.5;
    if (look.dependencyArrowFilled) {
        double w = t + AL;
        path.lineTo({ex - w / 2 + 1, tip - AL * dir});
        path.lineTo({ex, tip});
        path.lineTo({ex + w / 2 - 1, tip - AL * dir});
    } else {
        Rect A = arrow_->frame();
        double gap = look.dependencyArrowGapToTarget, w = (AL - gap) * 2 - 1, mid = A.midX();
        double base = ey > my ? A.minY() + 0.5 : A.maxY() - 0.5;
        double point = (ey > my ? A.maxY() - 0.5 : A.minY() + 0.5) - gap * dir, k = (t - 0.5) * dir;
        for (Point q : {Point{mid - t / 2 + 0.5, point + k}, Point{mid - w / 2 + t / 2 + 0.5, base}, Point{mid - w / 2 + 0.5, base - k},
                        Point{mid, point}, Point{mid + w / 2 - 0.5, base - k}, Point{mid + w / 2 - t / 2 - 0.5, base},
                        Point{mid + t / 2 - 0.5, point + k}, Point{mid + t / 2 - 0.5, base}})
            path.lineTo(q);
    }
    if (drop) {
        Rect f = drop->frame();
        double from = ey > my ? f.maxY() : f.minY(), to = ey > my ? f.minY() : f.maxY();
        path.lineTo({f.maxX() - 0.5, from});
        path.lineTo({f.maxX() - 0.5, to});
    }
    if (run) {
        Rect f = run->frame();
        double y = side ? f.maxY() - 0.5 : f.minY() + 0.5;
        path.lineTo({farX, y});
        path.lineTo({nearX, y});
        if (V > ex && kink)
            path.lineTo({nearX + t - 1, side ? f.minY() + 0.5 : f.maxY() - 0.5});
    }
    path.lineTo({std::floor(V) + t / 2, my});
    path.closeSubpath();
    contents_->reference()->setColorsOnContext(x);
    x.setLineWidth(1);
    x.fillPath(path);
    x.strokePath(path);
    x.restoreGState();
    return true;
}

} // namespace zk
