#include "UI/TYHandleDrawing.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"

#include <algorithm>

namespace zk {

TYHandleGeometry TYHandleGeometry::interpolated(const TYHandleGeometry& o, double t) const
{
    auto mix = [t](double a, double b) { return a * (1 - t) + b * t; };
    TYHandleGeometry g;
    g.gray = mix(gray, o.gray);
    g.rotation = mix(rotation, o.rotation);
    for (size_t i = 0; i < points.size(); ++i)
        g.points[i] = {mix(points[i].x, o.points[i].x), mix(points[i].y, o.points[i].y)};
    return g;
}

void TYHandleDrawGeometry(DrawingContext& context, bool dark, const TYHandleGeometry& g, double hover, const Rect& rect)
{
    context.saveGState();
    context.translate(rect.midX(), rect.midY());
    context.rotate(g.rotation);
    Path path;
    path.moveTo(g.points[0]);
    for (size_t i = 1; i < g.points.size(); ++i)
        path.lineTo(g.points[i]);
    path.closeSubpath();
    if (hover > 0) {
        double k = dark ? 1 : 0;
        context.setLineWidth(1);
        context.setStrokeColor(RGBAColor::white(0.75 * k + 0.25 * g.gray, hover));
        double fill = std::min(1.0, 0.5 * k + 0.5 * g.gray) * hover + (1 - hover) * g.gray;
        context.setFillColor(RGBAColor::white(fill, 1));
        context.fillPath(path);
        context.strokePath(path);
    } else {
        context.setFillColor(RGBAColor::white(g.gray, 1));
        context.fillPath(path);
    }
    context.restoreGState();
}

void TYHandleDrawGeometryDrawer(DrawingContext& context, bool dark, const void* geometry, double hover, const Rect& rect)
{
    TYHandleDrawGeometry(context, dark, *static_cast<const TYHandleGeometry*>(geometry), hover, rect);
}

Ref<Image> TYHandleLayerCreateImageUsingDrawer(const TYHandleDrawer& drawer, bool dark, const void* parameter, double width,
                                               double height, double hover, double scale)
{
    double pw = static_cast<int>(width * scale) / scale, ph = static_cast<int>(height * scale) / scale;
    BitmapContext context({pw, ph}, scale);
    context.clearRect({0, 0, width, height});
    // Shapes are drawn with y upwards.
    context.translate(0, height);
    context.scale(1, -1);
    drawer(context, dark, parameter, hover, {0, 0, width, height});
    return context.makeImage();
}

void TYHandleAddNewImageRepToImage(TYHandleImage& image, const TYHandleDrawer& drawer, bool dark, const void* parameter,
                                   double width, double height, double hover, double scale)
{
    Ref<Image> rep = TYHandleLayerCreateImageUsingDrawer(drawer, dark, parameter, width, height, hover, scale);
    (scale > 1 ? image.scale2 : image.scale1) = rep;
}

} // namespace zk
