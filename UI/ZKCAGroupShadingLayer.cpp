#include "UI/ZKCAGroupShadingLayer.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "UI/ZKCAGanttCell.h"
#include "UI/ZKUIAppearance.h"

#include <cmath>

namespace zk {

namespace {
// Control point distance of a cubic Bézier quarter circle.
constexpr double kappa = 0.5522847498;

double pixelInPoints()
{
    double scale = ZKCAGanttCell::defaultContentsScale();
    return 1 / (scale > 0 ? scale : 1);
}
} // namespace

ZKCAGroupShadingLayer::ZKCAGroupShadingLayer()
{
    setMasksToBounds(true);
    auto part = [&](Ref<Layer>& field) {
        field = make<Layer>();
        field->setAnchorPoint({0, 0});
        addSublayer(field);
    };
    for (Ref<Layer>* f : {&bottomLeftCorner_, &bottomRightCorner_, &bottomMiddle_, &middle_, &left_, &right_, &bottom_})
        part(*f);
    double scale = ZKCAGanttCell::defaultContentsScale();
    for (Layer* corner : {bottomLeftCorner_.get(), bottomRightCorner_.get()}) {
        corner->setContentsScale(scale > 0 ? scale : 1);
        corner->setBounds({0, 0, 1, 1});
    }
    bottomRightCorner_->setTransform(AffineTransform::scaling(-1, 1));
}

void ZKCAGroupShadingLayer::setColor(std::optional<RGBAColor> c, double r, std::optional<RGBAColor> background)
{
    if (hasRadius_ && curveRadius() == r && c == color_)
        return;
    hasRadius_ = true;
    color_ = c;
    setBackgroundColor(background.value_or(RGBAColor::clear()));
    RGBAColor base = c.value_or(RGBAColor::clear());
    auto [hue, saturation, brightness] = base.hsb();
    double s2 = saturation + (1 - saturation) / 2;
    bool stroke = ZKUIAppearance::appearance().strokeGroupShadingOutlines;
    double bOut = stroke ? brightness / 2 : brightness;
    double aOut = stroke ? 1.0 : 0.3;
    const double cornerFillAlpha = static_cast<double>(0.3f), interiorAlpha = static_cast<double>(0.15f);
    RGBAColor cornerOutline = RGBAColor::fromHSB(hue, s2, bOut, aOut);
    RGBAColor cornerFill = RGBAColor::fromHSB(hue, s2, brightness, cornerFillAlpha);
    RGBAColor edge = RGBAColor::fromHSB(hue, s2, bOut, aOut / 2);
    RGBAColor interior = RGBAColor::fromHSB(hue, s2, brightness, interiorAlpha);

    // The corner image, in pixels: a quarter of a rounded square with the
    // round corner at its bottom left, outlined along its left and bottom.
    double k = bottomLeftCorner_->contentsScale() > 0 ? bottomLeftCorner_->contentsScale() : 1;
    double t = k * r;
    int n = static_cast<int>(k + t);
    if (n >= 1) {
        BitmapContext context({static_cast<double>(n), static_cast<double>(n)}, 1);
        context.translate(0, n);
        context.scale(1, -1);  // drawn with y upwards
        context.setAlpha(0.5);
        Path p;
        p.moveTo({0.5, 2 * t});
        p.lineTo({0.5, t + 0.5});
        p.curveTo({0.5, t + 0.5 - kappa * t}, {t + 0.5 - kappa * t, 0.5}, {t + 0.5, 0.5});
        p.lineTo({2 * t, 0.5});
        p.lineTo({2 * t, 2 * t});
        p.closeSubpath();
        context.setFillColor(cornerFill);
        context.setStrokeColor(cornerOutline);
        context.setLineWidth(1);
        context.fillPath(p);
        context.strokePath(p);
        Ref<Image> image = context.makeImage();
        ++cornerDrawings_;
        for (Layer* corner : {bottomLeftCorner_.get(), bottomRightCorner_.get()}) {
            corner->setContents(image);
        }
    }
    for (Layer* corner : {bottomLeftCorner_.get(), bottomRightCorner_.get()})
        corner->setBounds({0, 0, r + 1, r + 1});
    bottomMiddle_->setBackgroundColor(interior);
    middle_->setBackgroundColor(interior);
    for (Layer* l : {left_.get(), right_.get(), bottom_.get()})
        l->setBackgroundColor(edge);
    setNeedsLayout();
}

void ZKCAGroupShadingLayer::layoutSublayers()
{
    Rect b = bounds();
    double w = b.width(), h = b.height(), c = bottomLeftCorner_->bounds().height(), p = pixelInPoints();
    bottomLeftCorner_->setPosition({b.minX(), b.maxY() - c});
    bottomRightCorner_->setPosition({b.maxX(), b.maxY() - c});
    bottomMiddle_->setPosition({b.minX() + c, b.maxY() - c});
    bottomMiddle_->setBounds({0, 0, std::max(0.0, w - 2 * c), std::max(0.0, c - p)});
    middle_->setPosition({b.minX() + p, b.minY()});
    middle_->setBounds({0, 0, std::max(0.0, w - 2 * p), std::max(0.0, h - c)});
    left_->setPosition({b.minX(), b.minY()});
    left_->setBounds({0, 0, p, std::max(0.0, h - c)});
    right_->setPosition({b.maxX() - p, b.minY()});
    right_->setBounds({0, 0, p, std::max(0.0, h - c)});
    bottom_->setPosition({b.minX() + c, b.maxY() - p});
    bottom_->setBounds({0, 0, std::max(0.0, w - 2 * c), p});
}

void ZKCAGroupShadingLayer::backingScaleDidChange(double scale)
{
    for (Layer* corner : {bottomLeftCorner_.get(), bottomRightCorner_.get()})
        corner->setContentsScale(scale);
    std::optional<RGBAColor> c = color_;
    double r = curveRadius();
    hasRadius_ = false;
    RGBAColor background = backgroundColor();
    setColor(c, r, background.alpha > 0 ? std::optional<RGBAColor>(background) : std::nullopt);
}

bool ZKCAGroupShadingLayer::drawInVectorContext(DrawingContext& context)
{
    Rect b = bounds();
    double c = bottomLeftCorner_->bounds().height();
    auto outline = [&](bool closed) {
        Path p;
        double l = b.minX() + 0.5, r = b.maxX() - 0.5, top = b.minY() + 0.5, bottom = b.maxY() - 0.5;
        p.moveTo({l, top});
        p.lineTo({l, bottom - c});
        p.curveTo({l, bottom - c + kappa * c}, {l + c - kappa * c, bottom}, {l + c, bottom});
        p.lineTo({r - c, bottom});
        p.curveTo({r - c + kappa * c, bottom}, {r, bottom - c + kappa * c}, {r, bottom - c});
        p.lineTo({r, top});
        if (closed)
            p.closeSubpath();
        return p;
    };
    RGBAColor fill = middle_->backgroundColor();
    if (fill.alpha > 0) {
        context.setFillColor(fill);
        context.fillPath(outline(true));
    }
    RGBAColor edge = left_->backgroundColor();
    if (edge.alpha > 0) {
        auto flat = [&](double x) { return x * edge.alpha + (1 - edge.alpha); };
        context.setStrokeColor({flat(edge.red), flat(edge.green), flat(edge.blue), 1});
        context.setLineWidth(1);
        context.strokePath(outline(false));
    }
    return true;
}

} // namespace zk
