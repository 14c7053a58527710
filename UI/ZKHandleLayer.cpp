#include "UI/ZKHandleLayer.h"

namespace zk {

namespace {
TYHandleGeometry diamond(bool hovering, bool dark)
{
    TYHandleGeometry g;
    g.gray = dark ? 0.75 : 0.25;
    double r = hovering ? 3 : 3.5, h = r / 2;
    g.points = {{{-r, 0}, {-h, h}, {0, r}, {h, h}, {r, 0}, {h, -h}, {0, -r}, {-h, -h}}};
    return g;
}

// The milestone diamond at rest, light and dark.
const TYHandleImage& milestoneImage(bool dark)
{
    static const std::array<TYHandleImage, 2> images = [] {
        std::array<TYHandleImage, 2> made;
        Size s = TYHandleLayer::defaultSize();
        for (int d = 0; d < 2; ++d) {
            TYHandleGeometry g = diamond(false, d);
            for (double scale : {1.0, 2.0})
                TYHandleAddNewImageRepToImage(made[d], TYHandleDrawGeometryDrawer, d, &g, s.width, s.height, 0, scale);
        }
        return made;
    }();
    return images[dark ? 1 : 0];
}
} // namespace

void ZKHandleLayer::setMilestone(bool milestone)
{
    if (milestone == milestone_)
        return;
    milestone_ = milestone;
    updateGeometry();
}

TYHandleGeometry ZKHandleLayer::geometryForCurrentState() const
{
    if (milestone_)
        return diamond(hoverState() != 0, isDark());
    return TYHandleLayer::geometryForCurrentState();
}

const TYHandleImage* ZKHandleLayer::staticImageForCurrentValues() const
{
    if (milestone_)
        return &milestoneImage(isDark());
    return TYHandleLayer::staticImageForCurrentValues();
}

void ZKHandleLayer::display()
{
    if (isAnimatingShape()) {
        displayByDrawing();
        return;
    }
    if ((milestone_ || expandable()) && hovering() > 0) {
        displayByDrawing();
        return;
    }
    if (const TYHandleImage* image = staticImageForCurrentValues())
        showStaticImage(*image);
    else
        displayByDrawing();
}

bool ZKHandleLayer::drawInVectorContext(DrawingContext& context)
{
    if (dontPrint_)
        return true;
    return TYHandleLayer::drawInVectorContext(context);
}

} // namespace zk
