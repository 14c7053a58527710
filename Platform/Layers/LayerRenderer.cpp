#include "Platform/Layers/LayerRenderer.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Layers/Layer.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

Path shapeOf(const Layer& layer)
{
    Rect b = layer.bounds().standardized();
    return layer.cornerRadius() > 0 ? Path::roundedRect(b, layer.cornerRadius()) : Path::rect(b);
}

// Where the contents image goes in the bounds under the layer's gravity.
Rect contentsDestination(const Layer& layer, Size imageSize)
{
    Rect b = layer.bounds().standardized();
    Rect cr = layer.contentsRect();
    Size shown{imageSize.width * cr.width(), imageSize.height * cr.height()};
    double left = b.minX(), right = b.maxX() - shown.width, centerX = b.midX() - shown.width / 2;
    double top = b.minY(), bottom = b.maxY() - shown.height, centerY = b.midY() - shown.height / 2;
    switch (layer.contentsGravity()) {
    case ContentsGravity::Resize: return b;
    case ContentsGravity::Center: return {Point{centerX, centerY}, shown};
    case ContentsGravity::Top: return {Point{centerX, top}, shown};
    case ContentsGravity::Bottom: return {Point{centerX, bottom}, shown};
    case ContentsGravity::Left: return {Point{left, centerY}, shown};
    case ContentsGravity::Right: return {Point{right, centerY}, shown};
    case ContentsGravity::TopLeft: return {Point{left, top}, shown};
    case ContentsGravity::TopRight: return {Point{right, top}, shown};
    case ContentsGravity::BottomLeft: return {Point{left, bottom}, shown};
    case ContentsGravity::BottomRight: return {Point{right, bottom}, shown};
    }
    return b;
}

void drawContents(Layer& layer, DrawingContext& context)
{
    if (layer.drawsAsPaths()) {
        layer.drawInVectorContext(context);
        return;
    }
    if (context.isVectorContext()) {
        if (layer.drawInVectorContext(context))
            return;
        if (layer.drawsContent()) {
            // Drawing straight into the page keeps text and paths as vectors.
            context.saveGState();
            context.clipToRect(layer.bounds());
            layer.drawInContext(context);
            context.restoreGState();
            return;
        }
    }
    Image* image = layer.contents();
    if (!image)
        return;
    Rect cr = layer.contentsRect();
    Size size = image->size();
    Rect source{cr.origin.x * size.width, cr.origin.y * size.height, cr.size.width * size.width, cr.size.height * size.height};
    context.drawImage(*image, contentsDestination(layer, size), source);
}

// True when everything the layer draws lies inside its bounds: no shadow,
// and either no sublayers or sublayers clipped to the bounds; layers drawn
// as paths may reach outside unless clipped.
bool drawsWithinBounds(const Layer& shown, const Layer& model)
{
    if (shown.shadowOpacity() > 0)
        return false;
    if (shown.masksToBounds())
        return true;
    return model.sublayers().empty() && !model.drawsAsPaths();
}

// The bounds, and where the contents go when their gravity places them
// beyond the bounds.
Rect drawnRect(const Layer& shown, const Layer& model)
{
    Rect b = shown.bounds().standardized();
    Image* image = model.contents();
    if (!image || shown.masksToBounds() || shown.contentsGravity() == ContentsGravity::Resize)
        return b;
    return b.unionWith(contentsDestination(shown, image->size()));
}

// `skipBackground`: the root's background is in the bitmap already.
void renderOne(Layer& model, DrawingContext& context, const RenderOptions& options, bool isRoot, bool skipBackground = false)
{
    Ref<Layer> shownRef = options.presentation ? model.presentation() : Ref<Layer>(&model);
    Layer& shown = *shownRef;
    if (shown.isHidden() || shown.opacity() <= 0)
        return;
    // The presentation copy has no superlayer: use the model's for the
    // sublayer transform, the copy's own geometry for the rest.
    AffineTransform own = isRoot ? AffineTransform::identity()
                                 : AffineTransform::translation(
                                       -(shown.bounds().origin.x + shown.anchorPoint().x * shown.bounds().size.width),
                                       -(shown.bounds().origin.y + shown.anchorPoint().y * shown.bounds().size.height))
                                       .concatenated(shown.transform())
                                       .concatenated(AffineTransform::translation(shown.position().x, shown.position().y));
    // Layers wholly outside the bitmap are skipped, such as the bars and
    // labels of rows in view that lie left or right of the dates in view.
    if (drawsWithinBounds(shown, model) && !context.mayShowRect(own.apply(drawnRect(shown, model))))
        return;
    context.saveGState();
    if (!isRoot)
        context.concat(own);
    if (shown.opacity() < 1)
        context.setAlpha(shown.opacity() * 1.0);

    if (shown.shadowOpacity() > 0) {
        context.saveGState();
        context.setShadow(shown.shadowOffset(), shown.shadowRadius(),
                          shown.shadowColor().withAlpha(shown.shadowColor().alpha * shown.shadowOpacity()));
        context.setFillColor(shown.backgroundColor().alpha > 0 ? shown.backgroundColor() : RGBAColor::clear());
        // The shadow of the layer's shape even when its background is clear.
        context.clipToRect(shown.bounds().insetBy(-shown.shadowRadius() * 3 - std::abs(shown.shadowOffset().width),
                                                  -shown.shadowRadius() * 3 - std::abs(shown.shadowOffset().height)));
        context.fillPath(shown.shadowPath() ? *shown.shadowPath() : shapeOf(shown));
        context.restoreGState();
    }
    if (Layer* mask = shown.mask()) {
        Path maskShape = mask->cornerRadius() > 0 ? Path::roundedRect(mask->frame(), mask->cornerRadius())
                                                  : Path::rect(mask->frame());
        context.clipToPath(maskShape);
    }
    if (shown.backgroundColor().alpha > 0 && !skipBackground) {
        context.setFillColor(shown.backgroundColor());
        if (shown.cornerRadius() > 0)
            context.fillPath(shapeOf(shown));
        else
            context.fillRect(shown.bounds());
    }
    if (shown.masksToBounds())
        context.clipToPath(shapeOf(shown));
    // The model layer draws: the copy has no subclass behaviour.
    drawContents(model, context);

    std::vector<Layer*> subs = model.sublayersInDrawingOrder();
    if (context.isVectorContext() && !model.rendersSublayersInVectorContext())
        subs.clear();
    if (!subs.empty()) {
        context.saveGState();
        if (!shown.sublayerTransform().isIdentity()) {
            Rect b = shown.bounds();
            Point anchor{b.origin.x + shown.anchorPoint().x * b.size.width, b.origin.y + shown.anchorPoint().y * b.size.height};
            context.concat(AffineTransform::translation(-anchor.x, -anchor.y)
                               .concatenated(shown.sublayerTransform())
                               .concatenated(AffineTransform::translation(anchor.x, anchor.y)));
        }
        for (Layer* sub : subs)
            renderOne(*sub, context, options, false);
        context.restoreGState();
    }
    if (shown.borderWidth() > 0 && shown.borderColor().alpha > 0) {
        double w = shown.borderWidth();
        Rect b = shown.bounds().standardized().insetBy(w / 2, w / 2);
        context.setStrokeColor(shown.borderColor());
        context.setLineWidth(w);
        context.strokePath(shown.cornerRadius() > 0 ? Path::roundedRect(b, std::max(0.0, shown.cornerRadius() - w / 2))
                                                    : Path::rect(b));
    }
    context.restoreGState();
}

void prepare(Layer& layer, bool vector)
{
    if (!vector)
        layer.displayIfNeeded();
    for (const Ref<Layer>& sub : layer.sublayers())
        prepare(*sub, vector);
}

} // namespace

void renderLayer(Layer& root, DrawingContext& context, RenderOptions options)
{
    root.layoutIfNeeded();
    prepare(root, context.isVectorContext());
    renderOne(root, context, options, true);
}

Ref<Image> renderLayerToImage(Layer& root, const Rect& area, double scale, RenderOptions options)
{
    root.layoutIfNeeded();
    prepare(root, false);
    // A root whose opaque background covers the area gives the new bitmap
    // its first colour, saving a pass over every pixel.
    Ref<Layer> shown = options.presentation ? root.presentation() : Ref<Layer>(&root);
    // The bitmap reaches to whole pixels beyond the area's far edges.
    double s = scale > 0 ? scale : 1;
    Rect pixels{area.origin, Size{std::ceil(area.width() * s) / s, std::ceil(area.height() * s) / s}};
    Rect b = shown->bounds().standardized();
    bool covers = b.minX() <= pixels.minX() && b.minY() <= pixels.minY() && b.maxX() >= pixels.maxX() && b.maxY() >= pixels.maxY();
    bool prefilled = covers && !shown->isHidden() && shown->opacity() >= 1 && shown->backgroundColor().alpha >= 1 &&
                     shown->cornerRadius() == 0 && shown->shadowOpacity() == 0 && !shown->mask();
    BitmapContext context(area.size, scale, prefilled ? shown->backgroundColor() : RGBAColor::clear());
    context.translate(-area.origin.x, -area.origin.y);
    renderOne(root, context, options, true, prefilled);
    return context.makeImage();
}

bool renderLayerToPDF(Layer& root, const Rect& area, const std::string& path)
{
    VectorContext context(path, area.size);
    context.translate(-area.origin.x, -area.origin.y);
    renderLayer(root, context);
    return context.finish();
}

} // namespace zk
