#include "UI/ZKCAMarkerLayers.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "UI/ZKPixelCanvas.h"

#include <array>

namespace zk {

namespace {

int drawingStyle = 0;
double contentsScaleSetting = 2;

double single(float v) { return static_cast<double>(v); }

// The curved bracket's outline, in a rectangle with y up: from `from` by
// two quadratic curves to `to`.
void appendCurve(Path& p, double a, double b, double h, double half)
{
    p.lineTo({a, half});
    p.quadTo({b, half}, {b, h / 2});
    p.quadTo({b, h - half}, {a, h - half});
}

std::vector<GradientStop> shading()
{
    return {{0, RGBAColor::white(0.75, 0.5)}, {0.5, RGBAColor::white(single(0.86f), 0.5)}, {1, RGBAColor::white(single(0.8f), 0.5)}};
}

Ref<Image> curvedImage(bool rightFacing)
{
    double s = contentsScaleSetting, H = 20 * s;
    ZKPixelCanvas canvas(8 * s, H, s);
    BitmapContext& c = canvas.context;
    double A = rightFacing ? 4 * s : 7.5 * s, B = rightFacing ? 0.5 * s : 4 * s, C = rightFacing ? 5 * s : 4 * s;
    double outer = rightFacing ? 8 * s : 0;
    Path region;
    region.moveTo({outer, 0});
    appendCurve(region, A, B, H, 0.5 * s);
    region.lineTo({outer, H});
    region.closeSubpath();
    c.saveGState();
    c.clipToPath(region);
    c.drawLinearGradient(shading(), {2, H - 1}, {2, 1}, Rect(0, 0, 8 * s, H));
    c.restoreGState();
    Path stroke;
    stroke.moveTo({C, 0.5 * s});
    appendCurve(stroke, A, B, H, 0.5 * s);
    stroke.lineTo({C, H - 0.5 * s});
    c.setStrokeColor({0, 0, 0, 1});
    c.setLineWidth(s);
    c.setLineCap(LineCap::Square);
    c.strokePath(stroke);
    return c.makeImage();
}

} // namespace

int ZKCAConstraintLayer::constraintDrawingStyle() { return drawingStyle; }
void ZKCAConstraintLayer::setConstraintDrawingStyle(int style) { drawingStyle = style; }
double ZKCAConstraintLayer::defaultContentsScale() { return contentsScaleSetting; }
void ZKCAConstraintLayer::setDefaultContentsScale(double scale) { contentsScaleSetting = scale; }

Ref<Image> ZKCAConstraintLayer::markerImage(bool rightFacing, bool lightTheme)
{
    static std::array<Ref<Image>, 4>* images = new std::array<Ref<Image>, 4>;
    Ref<Image>& slot = (*images)[(rightFacing ? 2 : 0) + (lightTheme ? 1 : 0)];
    if (!slot) {
        if (drawingStyle != 0) {
            ZKPixelCanvas canvas(32, 32, 1);
            drawStraight(canvas.context, Rect(0, 0, 32, 32), lightTheme, rightFacing);
            slot = canvas.context.makeImage();
        } else {
            // The same for both themes.
            Ref<Image>& other = (*images)[(rightFacing ? 2 : 0) + (lightTheme ? 0 : 1)];
            slot = other ? other : curvedImage(rightFacing);
        }
    }
    return slot;
}

ZKCAConstraintLayer::ZKCAConstraintLayer(int32_t taskEnd, bool isNoEarlier) : isNoEarlier_(isNoEarlier)
{
    bool rightFacing = isNoEarlier != (taskEnd != 0);
    setZPosition(-2);
    setContents(markerImage(rightFacing, false));
    setContentsGravity(ContentsGravity::Resize);
    setContentsScale(contentsScaleSetting);
    contentAnchorX_ = drawingStyle != 0 || rightFacing ? 0 : 4;
    if (taskEnd == 1)
        setTransform(AffineTransform::scaling(-1, 1));
}

void ZKCAConstraintLayer::setLightTheme(bool light)
{
    if (light == lightTheme_)
        return;
    lightTheme_ = light;
    setContents(markerImage(isRightFacing(), light));
    setNeedsDisplay();
}

void ZKCAConstraintLayer::setAnchor() { setAnchorPoint({isRightFacing() ? 0.0 : 1.0, 0.5}); }

bool ZKCAConstraintLayer::drawInVectorContext(DrawingContext& context)
{
    if (drawingStyle != 0)
        return drawStraight(context, bounds(), lightTheme_, isRightFacing());
    return drawCurvedInVectorContext(context);
}

bool ZKCAConstraintLayer::drawStraight(DrawingContext& c, const Rect& r, bool lightTheme, bool rightFacing)
{
    double s = contentsScaleSetting, g = lightTheme ? 0 : 1;
    c.saveGState();
    c.setFillColor(RGBAColor::white(g, single(0.05f)));
    c.fillRect(r);
    c.setLineWidth(1);
    c.setStrokeColor(RGBAColor::white(g, single(0.15f)));
    c.strokeLine({r.minX(), r.minY() + 0.5}, {r.maxX(), r.minY() + 0.5});
    c.strokeLine({r.minX(), r.maxY() - 0.5}, {r.maxX(), r.maxY() - 0.5});
    double xb = rightFacing ? r.minX() + s : r.maxX() - s;
    double xa = rightFacing ? xb + 3 * s : xb - 3 * s;
    c.setStrokeColor(RGBAColor::white(lightTheme ? single(0.4f) : single(0.6f), 1));
    c.setLineWidth(2 * s);
    Path bracket;
    bracket.moveTo({xa, r.minY() + s});
    bracket.lineTo({xb, r.minY() + s});
    bracket.lineTo({xb, r.maxY() - s});
    bracket.lineTo({xa, r.maxY() - s});
    c.strokePath(bracket);
    c.restoreGState();
    return true;
}

bool ZKCAConstraintLayer::drawCurvedInVectorContext(DrawingContext& c) const
{
    Rect r = bounds();
    if (r.width() < 1 || r.height() <= 1)
        return true;
    bool rightFacing = isRightFacing();
    double A = rightFacing ? 4 : r.maxX() - 0.5, B = rightFacing ? 0.5 : r.maxX() - 4, C = B;
    if (rightFacing)
        C = 5;
    double side = isNoEarlier_ ? r.maxX() : r.minX();
    Path region;
    region.moveTo({side, r.minY()});
    region.lineTo({A, r.minY() + 0.5});
    region.quadTo({B, r.minY() + 0.5}, {B, r.midY()});
    region.quadTo({B, r.maxY() - 0.5}, {A, r.maxY() - 0.5});
    region.lineTo({side, r.maxY() - 1});
    region.closeSubpath();
    c.saveGState();
    c.clipToPath(region);
    c.drawLinearGradient(shading(), {2, r.maxY() - 1}, {2, r.minY() + 1}, r);
    c.restoreGState();
    Path stroke;
    stroke.moveTo({C, r.minY() + 0.5});
    stroke.lineTo({A, r.minY() + 0.5});
    stroke.quadTo({B, r.minY() + 0.5}, {B, r.midY()});
    stroke.quadTo({B, r.maxY() - 0.5}, {A, r.maxY() - 0.5});
    stroke.lineTo({C, r.maxY() - 0.5});
    c.saveGState();
    c.setStrokeColor({0, 0, 0, 1});
    c.setLineWidth(1);
    c.setLineCap(LineCap::Square);
    c.strokePath(stroke);
    c.restoreGState();
    return true;
}

ZKCASlackLayer::ZKCASlackLayer(bool isLeftSide) : leftSide_(isLeftSide)
{
    setContentsScale(ZKCAConstraintLayer::defaultContentsScale());
    setZPosition(-1);
    setContentsGravity(ContentsGravity::Resize);
    setAnchorPoint(isLeftSide ? Point{1, 1} : Point{0, 1});
}

void ZKCASlackLayer::setStrokeColor(const RGBAColor& color)
{
    if (hasColor_ && color == strokeColor_)
        return;
    strokeColor_ = color;
    hasColor_ = true;
    setContents(newSlackImage(leftSide_, color, ZKCAConstraintLayer::defaultContentsScale()));
}

Ref<Image> ZKCASlackLayer::newSlackImage(bool leftSide, const RGBAColor& color, double scale)
{
    double n = 4 * scale;
    ZKPixelCanvas canvas(n, n, scale);
    BitmapContext& c = canvas.context;
    double xs = leftSide ? 1 : 0;
    c.setFillColor(color);
    c.fillRect(Rect(leftSide ? 0 : n - 1, 0, 1, n));
    c.fillRect(Rect(0, 0, n, 1));
    c.setFillColor(color.withAlpha(color.alpha * single(0.4f)));
    c.fillRect(Rect(xs, 1, n - 1, 1));
    c.setFillColor(color.withAlpha(color.alpha * 0.25));
    c.fillRect(Rect(xs, 2, n - 1, 1));
    c.setFillColor(color.withAlpha(color.alpha * single(0.1f)));
    c.fillRect(Rect(xs, 3, n - 1, n - 2));
    return c.makeImage();
}

bool ZKCASlackLayer::drawInVectorContext(DrawingContext& c)
{
    Rect r = bounds();
    Path p;
    if (leftSide_) {
        p.moveTo({r.minX() + 0.5, r.minY()});
        p.lineTo({r.minX() + 0.5, r.maxY() - 0.5});
        p.lineTo({r.maxX(), r.maxY() - 0.5});
    } else {
        p.moveTo({r.maxX() - 0.5, r.minY()});
        p.lineTo({r.maxX() - 0.5, r.maxY() - 0.5});
        p.lineTo({r.minX(), r.maxY() - 0.5});
    }
    c.saveGState();
    c.setStrokeColor(strokeColor_);
    c.strokePath(p);
    c.restoreGState();
    return true;
}

} // namespace zk
