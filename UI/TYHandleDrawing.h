#pragma once
// The shape of a row handle (the disclosure and drag handle left of an
// outline row) and its drawing into images. Shapes are drawn with y
// growing upwards about the centre of their rectangle; image makers flip
// their bitmaps so that shapes look the same in images and in layers.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <array>
#include <functional>

namespace zk {

class DrawingContext;
class Image;

struct TYHandleGeometry {
    double gray = 0.25;      // fill gray, 0 black to 1 white
    double rotation = 0;     // radians, about the rectangle's centre
    std::array<Point, 8> points{};  // a closed polygon about the centre

    // Number by number: this × (1 − t) + other × t.
    TYHandleGeometry interpolated(const TYHandleGeometry& other, double t) const;
    friend bool operator==(const TYHandleGeometry&, const TYHandleGeometry&) = default;
};

// Draws a handle: (context, dark, parameter, hover amount, rectangle).
using TYHandleDrawer = std::function<void(DrawingContext&, bool dark, const void* parameter, double hover, const Rect&)>;

// Draws the geometry (the parameter) centred in the rectangle: filled in
// its gray; while hovered (hover > 0) lighter, with a ring stroked at alpha
// `hover`.
void TYHandleDrawGeometry(DrawingContext& context, bool dark, const TYHandleGeometry& geometry, double hover, const Rect& rect);
void TYHandleDrawGeometryDrawer(DrawingContext& context, bool dark, const void* geometry, double hover, const Rect& rect);

// A new image of width × height points at `scale` pixels per point with
// the drawer's drawing.
Ref<Image> TYHandleLayerCreateImageUsingDrawer(const TYHandleDrawer& drawer, bool dark, const void* parameter, double width,
                                               double height, double hover, double scale);

// An image kept at the two backing scales it is shown at.
struct TYHandleImage {
    Ref<Image> scale1, scale2;
    Image* forScale(double scale) const { return scale > 1 ? scale2.get() : scale1.get(); }
};
// Adds the representation at `scale` to the image.
void TYHandleAddNewImageRepToImage(TYHandleImage& image, const TYHandleDrawer& drawer, bool dark, const void* parameter,
                                   double width, double height, double hover, double scale);

} // namespace zk
