#pragma once
// Draws a layer tree into a drawing context, in the root layer's bounds
// space. On screen (a bitmap context) layers show their contents bitmaps,
// redrawn first where marked; in a vector context (print, PDF) layers that
// can draw themselves as paths do so and the others fall back to drawing
// directly, never to a bitmap when paths are available.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

#include <string>

namespace zk {

class DrawingContext;
class Image;
class Layer;

struct RenderOptions {
    // Show running animations (the presentation values) instead of the
    // model values.
    bool presentation = false;
};

void renderLayer(Layer& root, DrawingContext& context, RenderOptions options = {});

// The tree drawn into a new bitmap covering `area` of the root's bounds
// space at `scale` pixels per point; layout and display run first.
Ref<Image> renderLayerToImage(Layer& root, const Rect& area, double scale, RenderOptions options = {});
// The tree drawn as one PDF page covering `area`; false when the file could
// not be written.
bool renderLayerToPDF(Layer& root, const Rect& area, const std::string& path);

} // namespace zk
