#pragma once
// A bitmap for the cached pieces of bars and lines, drawn in pixels with y
// growing upwards (the lower edge is y = 0), so that the pieces come out
// upright in the y-down layer tree.

#include "Platform/Graphics/DrawingContext.h"

#include <algorithm>
#include <cmath>

namespace zk {

struct ZKPixelCanvas {
    // Pixel sizes are truncated to whole pixels; the image maps `scale`
    // pixels to a point.
    ZKPixelCanvas(double pixelWidth, double pixelHeight, double scale)
        : width(std::max(1.0, std::trunc(pixelWidth))), height(std::max(1.0, std::trunc(pixelHeight))),
          context(Size{width / scale, height / scale}, scale)
    {
        context.scale(1 / scale, 1 / scale);
        context.translate(0, height);
        context.scale(1, -1);
    }
    double width, height;
    BitmapContext context;
};

} // namespace zk
