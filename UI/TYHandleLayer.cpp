#include "UI/TYHandleLayer.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Layers/Transaction.h"

#include <cmath>
#include <numbers>

namespace zk {

namespace {
constexpr double quarterTurn = -std::numbers::pi / 2;

TYHandleGeometry arrow(bool hovering)
{
    TYHandleGeometry g;
    if (hovering)
        g.points = {{{-2, 0}, {-2, 2}, {-2, 4}, {0.75, 2}, {3.5, 0}, {0.75, -2}, {-2, -4}, {-2, -2}}};
    else
        g.points = {{{-2.5, 0}, {-2.5, 2.25}, {-2.5, 4.5}, {0.75, 2.25}, {4, 0}, {0.75, -2.25}, {-2.5, -4.5}, {-2.5, -2.25}}};
    return g;
}

TYHandleGeometry dot(bool hovering)
{
    TYHandleGeometry g;
    double r = hovering ? 2 : 2.5;
    for (size_t i = 0; i < 8; ++i) {
        double a = (180.0 - 45.0 * static_cast<double>(i)) * std::numbers::pi / 180;
        g.points[i] = {r * std::cos(a), r * std::sin(a)};
    }
    return g;
}

// The dot drawer: a disc, lighter with a ring while hovered.
void drawDot(DrawingContext& context, bool dark, const void*, double hover, const Rect& rect)
{
    double g = dark ? 0.75 : 0.25;
    Point c{rect.midX(), rect.midY()};
    if (hover <= 0) {
        context.setFillColor(RGBAColor::white(g));
        context.fillPath(Path::ellipse({c.x - 2.5, c.y - 2.5, 5, 5}));
        return;
    }
    context.setFillColor(RGBAColor::white(std::min(1.0, 2 * g) * hover + (1 - hover) * g));
    context.fillPath(Path::ellipse({c.x - 2.5, c.y - 2.5, 5, 5}));
    context.setLineWidth(1);
    context.setStrokeColor(RGBAColor::white(0.25 * g + (dark ? 0.75 : 0), hover));
    context.strokePath(Path::ellipse({c.x - 2, c.y - 2, 4, 4}));
}

// The eight shared images: light dot, hovered dot, expanded and collapsed
// arrow; then the same four dark.
const std::array<TYHandleImage, 8>& sharedImages()
{
    static const std::array<TYHandleImage, 8> images = [] {
        std::array<TYHandleImage, 8> made;
        Size s = TYHandleLayer::defaultSize();
        for (int dark = 0; dark < 2; ++dark) {
            TYHandleGeometry expandedArrow = arrow(false), collapsedArrow = arrow(false);
            expandedArrow.gray = collapsedArrow.gray = dark ? 0.75 : 0.25;
            expandedArrow.rotation = quarterTurn;
            for (double scale : {1.0, 2.0}) {
                size_t base = dark ? 4 : 0;
                TYHandleAddNewImageRepToImage(made[base + 0], drawDot, dark, nullptr, s.width, s.height, 0, scale);
                TYHandleAddNewImageRepToImage(made[base + 1], drawDot, dark, nullptr, s.width, s.height, 1, scale);
                TYHandleAddNewImageRepToImage(made[base + 2], TYHandleDrawGeometryDrawer, dark, &expandedArrow, s.width, s.height, 0, scale);
                TYHandleAddNewImageRepToImage(made[base + 3], TYHandleDrawGeometryDrawer, dark, &collapsedArrow, s.width, s.height, 0, scale);
            }
        }
        return made;
    }();
    return images;
}
} // namespace

TYHandleLayer::TYHandleLayer()
{
    TransactionScope scope;
    time_ = 1;
    updateOpacity();
    source_ = destination_ = geometryForCurrentState();
    setNeedsDisplay();
}

void TYHandleLayer::setHoverState(int32_t state)
{
    if (state == hoverState_)
        return;
    hoverState_ = state;
    updateOpacity();
    updateGeometry();
    hovering_ = state != 0 ? 1 : 0;
    setNeedsDisplay();
}

void TYHandleLayer::setHoveringOverRow(bool hovering)
{
    if (hovering == hoveringOverRow_)
        return;
    hoveringOverRow_ = hovering;
    updateOpacity();
}

void TYHandleLayer::setDrawingMode(int64_t mode)
{
    if (mode == drawingMode_)
        return;
    drawingMode_ = mode;
    updateOpacity();
}

void TYHandleLayer::setExpandable(bool v)
{
    if (v == expandable_)
        return;
    expandable_ = v;
    updateGeometry();
}

void TYHandleLayer::setExpanded(bool v)
{
    if (v == expanded_)
        return;
    expanded_ = v;
    updateGeometry();
}

void TYHandleLayer::setIsDark(bool v)
{
    if (v == isDark_)
        return;
    isDark_ = v;
    updateGeometry();
}

void TYHandleLayer::updateOpacity()
{
    double opacity = 0;
    if (drawingMode_ == Always)
        opacity = 0.75;
    else if (drawingMode_ == Hover)
        opacity = hoverState_ != 0 ? 0.75 : hoveringOverRow_ ? 0.5 : 0;
    setOpacity(opacity);
}

TYHandleGeometry TYHandleLayer::geometryForCurrentStateHovering(bool hovering) const
{
    TYHandleGeometry g = expandable_ ? arrow(hovering) : dot(hovering);
    g.gray = isDark_ ? 0.75 : 0.25;
    g.rotation = expanded_ ? quarterTurn : 0;
    return g;
}

double TYHandleLayer::presentationTime() const
{
    if (animationStart_ < 0)
        return time_;
    double t = (currentMediaTime() - animationStart_) / animationDuration;
    return std::clamp(t, 0.0, 1.0);
}

void TYHandleLayer::startAnimatingToGeometry(const TYHandleGeometry& geometry)
{
    // An interrupted change goes on from the shape on screen.
    double t = presentationTime();
    source_ = source_.interpolated(destination_, t);
    destination_ = geometry;
    time_ = 1;
    // The change animates only where the transaction allows actions.
    if (source_ == destination_ || Transaction::disableActions()) {
        source_ = destination_;
        animationStart_ = -1;
    } else {
        animationStart_ = currentMediaTime();
    }
    setNeedsDisplay();
}

const TYHandleImage* TYHandleLayer::staticImageForCurrentValues() const
{
    size_t index = expandable_ ? (expanded_ ? 2 : 3) : (hoverState_ != 0 ? 1 : 0);
    return &sharedImages()[index + (isDark_ ? 4 : 0)];
}

void TYHandleLayer::showStaticImage(const TYHandleImage& image)
{
    drawing_ = false;
    Layer::display();
    Image* rep = image.forScale(contentsScale());
    setContents(Ref<Image>(rep));
}

void TYHandleLayer::displayByDrawing()
{
    drawing_ = true;
    Layer::display();
    if (animationStart_ >= 0 && presentationTime() >= 1)
        finishedAnimatingContent();
}

void TYHandleLayer::display()
{
    if (!isAnimatingShape() && !expandable_ && hovering_ <= 0)
        if (const TYHandleImage* image = staticImageForCurrentValues()) {
            showStaticImage(*image);
            return;
        }
    displayByDrawing();
}

void TYHandleLayer::drawInContext(DrawingContext& context)
{
    if (drawingMode_ == Never)
        return;
    Rect b = bounds();
    TYHandleGeometry shape = source_.interpolated(destination_, presentationTime());
    context.saveGState();
    // Shapes are drawn with y upwards.
    context.concat({1, 0, 0, -1, 0, 2 * b.minY() + b.height()});
    TYHandleDrawGeometry(context, isDark_, shape, hovering_, b);
    context.restoreGState();
}

bool TYHandleLayer::drawInVectorContext(DrawingContext& context)
{
    if (opacity() > 0)
        drawInContext(context);
    return true;
}

} // namespace zk
