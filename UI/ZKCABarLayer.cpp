#include "UI/ZKCABarLayer.h"

#include "Model/ViewState/ZKGanttStyle.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/Transaction.h"
#include "Platform/Style/Color.h"
#include "Platform/Style/VSStyle.h"
#include "UI/ZKCABarColorReference.h"
#include "UI/ZKUIAppearance.h"

#include <cmath>

namespace zk {

namespace {

std::optional<RGBAColor> colorOf(const VSStyle& style, const VSStyleAttribute& attribute)
{
    Ref<Color> color = Color::fromValue(style.valueForAttribute(attribute));
    if (!color)
        return std::nullopt;
    auto rgb = color->rgbComponents();
    return RGBAColor{rgb[0], rgb[1], rgb[2], color->alpha()};
}

Ref<Layer> centreLayer()
{
    auto layer = make<Layer>();
    layer->setAnchorPoint({0, 0});
    layer->setPosition({0, 0});
    return layer;
}

Ref<Layer> lineLayer()
{
    auto layer = centreLayer();
    layer->setBounds(Rect(0, 0, 1, 1));
    return layer;
}

} // namespace

ZKBarStyleColors ZKBarStyleColors::fromStyle(const VSStyle& style)
{
    return {colorOf(style, ZKGanttStyle::fillColor()), colorOf(style, ZKGanttStyle::strokeColor()),
            colorOf(style, ZKGanttStyle::completionColor())};
}

// Draws the bar's image sublayers as paths for print and PDF; held by the
// bar, which it refers to weakly.
class ZKCABarLayer::VectorDrawer final : public LayerDelegate {
public:
    explicit VectorDrawer(ZKCABarLayer* bar) : bar_(bar) {}
    bool drawLayerInVectorContext(Layer& layer, DrawingContext& context) override
    {
        ZKCABarLayer* bar = bar_.peek();
        return bar && bar->drawSublayerInVectorContext(layer, context);
    }

private:
    Weak<ZKCABarLayer> bar_;
};

ZKCABarLayer::ZKCABarLayer()
{
    drawer_ = make<VectorDrawer>(this);
    centerBar_ = centreLayer();
    leftEdge_ = lineLayer();
    leftEdge_->setName("_leftEdge");
    rightEdge_ = lineLayer();
    rightEdge_->setName("_rightEdge");
    completedContainer_ = centreLayer();
    completedContainer_->setName("_completedContainer");
    completedContainer_->setMasksToBounds(true);
    completedContainer_->setZPosition(1);
    completedBar_ = centreLayer();
    completedLeft_ = lineLayer();
    completedRight_ = lineLayer();
    scheduleChevron_ = centreLayer();
    scheduleChevron_->setName("scheduleChevron");
    scheduleChevron_->setAnchorPoint({0.5, 0.5});
    scheduleChevron_->setZPosition(2);
    scheduleChevron_->setHidden(true);
    for (Layer* l : {centerBar_.get(), leftEdge_.get(), rightEdge_.get(), completedBar_.get(), completedLeft_.get(),
                     completedRight_.get()})
        l->setDelegate(drawer_.get());
    addSublayer(centerBar_);
    addSublayer(leftEdge_);
    addSublayer(rightEdge_);
    addSublayer(completedContainer_);
    completedContainer_->addSublayer(completedBar_);
    completedContainer_->addSublayer(completedLeft_);
    completedContainer_->addSublayer(completedRight_);
    addSublayer(scheduleChevron_);
}

ZKCABarLayer::~ZKCABarLayer() = default;

double ZKCABarLayer::scale() const
{
    ZKCABarLayerHost* h = host();
    return h ? h->backingScale() : 1;
}

void ZKCABarLayer::syncGroupStyle()
{
    if (ZKCABarLayerHost* h = host())
        shape_.groupDrawingStyle = h->groupDrawingStyle();
}

void ZKCABarLayer::setIsTopHalf(bool flag)
{
    if (flag != shape_.isTopHalf)
        shape_.isTopHalf = flag, setNeedsLayout();
}

void ZKCABarLayer::setIsBottomHalf(bool flag)
{
    if (flag != shape_.isBottomHalf)
        shape_.isBottomHalf = flag, setNeedsLayout();
}

void ZKCABarLayer::setLockedStart(bool flag)
{
    if (flag == lockedStart_)
        return;
    lockedStart_ = flag;
    resetContent(leftEdge_.get());
    setNeedsLayout();
}

void ZKCABarLayer::setSplitStart(bool flag)
{
    if (flag == shape_.splitStart)
        return;
    shape_.splitStart = flag;
    resetContent(leftEdge_.get());
    setNeedsLayout();
}

void ZKCABarLayer::setLockedEnd(bool flag)
{
    if (flag == lockedEnd_)
        return;
    lockedEnd_ = flag;
    resetContent(rightEdge_.get());
    setNeedsLayout();
}

void ZKCABarLayer::setSplitEnd(bool flag)
{
    if (flag == shape_.splitEnd)
        return;
    shape_.splitEnd = flag;
    resetContent(rightEdge_.get());
    setNeedsLayout();
}

void ZKCABarLayer::setTaskType(uint64_t type)
{
    if (type == shape_.taskType)
        return;
    shape_.taskType = type;
    resetContent(leftEdge_.get());
    resetContent(rightEdge_.get());
    setNeedsLayout();
}

void ZKCABarLayer::setScheduleType(int32_t type)
{
    if (type == scheduleType_)
        return;
    scheduleType_ = type;
    resetContent(scheduleChevron_.get());
    setNeedsLayout();
}

void ZKCABarLayer::setScenarioHasFixedEndDate(bool flag)
{
    if (flag == scenarioHasFixedEndDate_)
        return;
    scenarioHasFixedEndDate_ = flag;
    resetContent(scheduleChevron_.get());
    setNeedsLayout();
}

void ZKCABarLayer::setCompletionWidth(double width)
{
    if (width == completionWidth_)  // a NaN is never equal: always a change
        return;
    completionWidth_ = width;
    setNeedsLayout();
}

void ZKCABarLayer::setRealPointHeight(double height)
{
    shape_.realPointHeight = height;
    // Before the first bounds there is no stretch to undo.
    double factor = bounds().height() > 0 ? barScalingFactor() : 1;
    for (Layer* l : {leftEdge_.get(), rightEdge_.get(), centerBar_.get(), completedBar_.get(), completedLeft_.get(),
                     completedRight_.get(), scheduleChevron_.get()})
        l->setContentsScale(scale() / factor);
}

void ZKCABarLayer::setBounds(const Rect& r)
{
    Layer::setBounds(r);
    if (shape_.realPointHeight == 0)
        shape_.realPointHeight = r.height();
}

double ZKCABarLayer::barScalingFactor() const
{
    return shape_.realPointHeight == 0 ? 1 : bounds().height() / shape_.realPointHeight;
}

double ZKCABarLayer::barHeight() const { return barScalingFactor() * shape_.barHeight(); }
double ZKCABarLayer::barEndingWidth() const { return barScalingFactor() * shape_.endingWidth(); }

Rect ZKCABarLayer::internalBarRect() const
{
    Rect b = bounds();
    double h = barHeight();
    if (shape_.isTopHalf) {
        double half = std::floor(h / 2 + 1);
        return {b.origin.x, b.height() - half, b.width(), half};
    }
    if (shape_.isBottomHalf)
        return {b.origin.x, 0, b.width(), std::floor(h / 2)};
    if (shape_.taskType == Group && shape_.groupDrawingStyle == 1)
        return {b.origin.x, b.height() - h, b.width(), h};
    return {b.origin.x, std::ceil((b.height() - h) / 2), b.width(), h};
}

void ZKCABarLayer::setColorStyle(const ZKBarStyleColors& style, bool desaturate)
{
    ZKCABarLayerHost* h = host();
    if (!h || !h->taskHasScenario())
        return;
    syncGroupStyle();
    ZKBarColors colors = barColorsForStyle(style.fill, style.stroke, style.completion,
                                           ZKUIAppearance::appearance().strokeBarOutlines, desaturate,
                                           shape_.taskType == Group && shape_.groupDrawingStyle == 1);
    desaturated_ = desaturate;
    barColors_ = make<ZKCABarColorReference>();
    barColors_->setFillColor(colors.fill);
    barColors_->setStrokeColor(colors.stroke);
    completionColors_ = make<ZKCABarColorReference>();
    completionColors_->setFillColor(colors.completion);
    completionColors_->setStrokeColor(colors.completion);
    setupContents();
}

void ZKCABarLayer::setFlatFillColor(const RGBAColor& color)
{
    syncGroupStyle();
    barColors_ = make<ZKCABarColorReference>();
    barColors_->setFillColor(color);
    barColors_->setStrokeColor(color);
    completionColors_ = make<ZKCABarColorReference>();
    completionColors_->setFillColor(color);
    completionColors_->setStrokeColor(color);
    setupContents();
}

void ZKCABarLayer::setupContents()
{
    fillColor_ = barColors_->fillColor();
    strokeColor_ = barColors_->strokeColor();
    double s = scale();
    for (Layer* l : {leftEdge_.get(), rightEdge_.get(), centerBar_.get(), completedBar_.get(), completedLeft_.get(),
                     completedRight_.get()})
        l->setContentsScale(s);
    bool outlined = ZKUIAppearance::appearance().strokeBarOutlines;
    centerBar_->setContents(ZKBarColorContents::contentsForBarHeight(pixelHeight(), barColors_)->centerImage(shape_, s, outlined));
    completedBar_->setContents(
        ZKBarColorContents::contentsForBarHeight(pixelHeight(), completionColors_)->centerImage(shape_, s, false));
    resetContent(leftEdge_.get());
    resetContent(rightEdge_.get());
    resetContent(scheduleChevron_.get());
}

Ref<Image> ZKCABarLayer::lookupEndingImage(bool left, bool complete)
{
    const Ref<ZKCABarColorReference>& reference = complete ? completionColors_ : barColors_;
    if (!reference)
        return nullptr;
    return ZKBarColorContents::contentsForBarHeight(pixelHeight(), reference)->endingImage(shape_, scale(), left, complete);
}

void ZKCABarLayer::resetContent(Layer* layer)
{
    if (!barColors_)
        return;
    syncGroupStyle();
    if (layer == scheduleChevron_.get()) {
        bool withDirection = (scheduleType_ == 0 && !scenarioHasFixedEndDate_) || (scheduleType_ == 1 && scenarioHasFixedEndDate_);
        if (withDirection || shape_.taskType > Milestone) {
            layer->setHidden(true);
        } else {
            layer->setContents(newBarChevronImage(shape_, fillColor_, scheduleType_ == 0, scale()));
            layer->setOpacity(0.8);
            layer->setHidden(false);
        }
        setNeedsLayout();
        return;
    }
    bool left = layer == leftEdge_.get();
    Layer* companion = left ? completedLeft_.get() : completedRight_.get();
    if (shape_.taskType == StandardTask && (left ? lockedStart_ : lockedEnd_)) {
        TransactionScope scope;
        layer->setBackgroundColor(strokeColor_);
        layer->setContents(nullptr);
        companion->setBackgroundColor(RGBAColor::clear());
        companion->setContents(nullptr);
    } else {
        layer->setBackgroundColor(RGBAColor::clear());
        layer->setContents(lookupEndingImage(left, false));
        companion->setBackgroundColor(RGBAColor::clear());
        companion->setContents(lookupEndingImage(left, true));
    }
    setNeedsLayout();
}

void ZKCABarLayer::layoutSublayers()
{
    if (shape_.realPointHeight == 0)
        shape_.realPointHeight = bounds().height();
    syncGroupStyle();
    const double k = barScalingFactor();
    Rect b = bounds();
    if (completedContainer_->superlayer() != this)
        addSublayer(completedContainer_);
    completedContainer_->setPosition({0, 0});
    completedContainer_->setBounds(Rect(0, 0, completionWidth_, b.height()));

    Rect r = internalBarRect();
    double left = k * shape_.endingWidth(), right = left;
    if (shape_.taskType == StandardTask) {
        if (lockedStart_)
            left = 1 / leftEdge_->contentsScale();
        if (lockedEnd_)
            right = 1 / rightEdge_->contentsScale();
    }
    if (left + right > b.width() && shape_.taskType != Milestone) {
        if (lockedStart_ && shape_.taskType == StandardTask)
            right = b.width() - left;
        else if (lockedEnd_ && shape_.taskType == StandardTask)
            left = b.width() - right;
        else
            left = right = b.width() / 2;
    }
    leftEdge_->setBounds(Rect(0, 0, left, r.height()));
    leftEdge_->setPosition(r.origin);
    completedLeft_->setBounds(leftEdge_->bounds());
    completedLeft_->setPosition(r.origin);
    Point rightOrigin{r.maxX() - right, r.origin.y};
    rightEdge_->setBounds(Rect(0, 0, right, r.height()));
    rightEdge_->setPosition(rightOrigin);
    completedRight_->setBounds(rightEdge_->bounds());
    completedRight_->setPosition(rightOrigin);
    Rect centre{r.origin.x + left, r.origin.y, std::max(0.0, r.width() - left - right), r.height()};
    if (shape_.taskType == Group && shape_.groupDrawingStyle == 0)
        centre.size.height -= std::floor(centre.height() / 3);
    else if (shape_.taskType == Hammock) {
        double cut = std::floor(centre.height() * 0.25);
        centre.origin.y += cut;
        centre.size.height -= cut;
    }
    centerBar_->setBounds(Rect(0, 0, centre.width(), centre.height()));
    centerBar_->setPosition(centre.origin);
    completedBar_->setBounds(centerBar_->bounds());
    completedBar_->setPosition(centre.origin);

    double off = k * std::floor(std::floor(shape_.fullHeight() / 5) * 0.5);
    double shift = shape_.taskType == Group && shape_.groupDrawingStyle == 0 ? off : shape_.taskType == Hammock ? -off : 0;
    if (shift != 0)
        for (Layer* l : {centerBar_.get(), leftEdge_.get(), rightEdge_.get(), completedContainer_.get()})
            l->setPosition({l->position().x, l->position().y + shift});

    bool milestone = shape_.taskType == Milestone;
    scheduleChevron_->setBounds(Rect(0, 0, milestone ? 6 : 18, 7));
    scheduleChevron_->setPosition({std::floor(r.midX()), std::floor(r.midY()) + 0.5});
    Layer::layoutSublayers();
}

bool ZKCABarLayer::drawSublayerInVectorContext(Layer& sublayer, DrawingContext& x)
{
    Rect b = sublayer.bounds();
    bool completed = &sublayer == completedLeft_.get() || &sublayer == completedRight_.get() || &sublayer == completedBar_.get();
    const Ref<ZKCABarColorReference>& source = completed ? completionColors_ : barColors_;
    if (!source)
        return true;
    std::array<double, 8> v = source->values();
    if (completed && v[3] != 1 && barColors_) {
        double a = v[3];
        for (size_t i = 0; i < 8; ++i)
            v[i] += barColors_->values()[i] * (1 - a);
    }
    if (v[3] != 1 || v[7] != 1) {
        RGBAColor g{1, 1, 1, 1};
        if (ZKCABarLayerHost* h = host())
            if (auto background = h->ganttBackgroundColor())
                g = *background;
        for (size_t base : {size_t(0), size_t(4)}) {
            double a = v[base + 3];
            v[base] = g.red * (1 - a) + v[base] * a;
            v[base + 1] = g.green * (1 - a) + v[base + 1] * a;
            v[base + 2] = g.blue * (1 - a) + v[base + 2] * a;
            v[base + 3] = 1;
        }
    }
    ZKCABarColorReference ref(v);
    x.saveGState();
    bool isLeft = &sublayer == leftEdge_.get() || &sublayer == completedLeft_.get();
    if (isLeft || &sublayer == rightEdge_.get() || &sublayer == completedRight_.get()) {
        bool complete = &sublayer == completedLeft_.get() || &sublayer == completedRight_.get();
        x.clipToRect(b);
        if (shape_.taskType == StandardTask && (isLeft ? lockedStart_ : lockedEnd_)) {
            x.setFillColor(strokeColor_);
            x.fillRect(b);
        } else {
            double m = std::floor(shape_.fullHeight() / 5);
            double natural = std::ceil((shape_.taskType == Milestone ? shape_.fullHeight() - 2 : shape_.fullHeight() - 2 * m) / 2);
            // Images are drawn with y up: flip about the bounds.
            x.translate(b.minX(), b.maxY());
            x.scale(1, -1);
            Rect into{0, 0, b.width(), b.height()};
            if (natural > b.width()) {
                x.scale(b.width() / natural, 1);
                into.size.width = natural;
            }
            drawBarEnding(x, shape_, isLeft, complete, ref, into, true);
        }
    } else if (&sublayer == centerBar_.get() || &sublayer == completedBar_.get()) {
        x.clipToRect(b.insetBy(-0.5, 0));
        drawBarCenter(x, shape_, ref, &sublayer == centerBar_.get(), b);
        if (!scheduleChevron_->isHidden() && &sublayer == centerBar_.get()) {
            Rect chevron = scheduleChevron_->convertRectToLayer(scheduleChevron_->bounds(), centerBar_.get());
            x.setLineWidth(1);
            drawBarChevron(x, fillColor_, scheduleType_ == 0, shape_.taskType == Milestone, chevron);
        }
    }
    x.restoreGState();
    return true;
}

} // namespace zk
