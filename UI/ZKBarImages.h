#pragma once
// The pieces a task bar is assembled from: a left and a right ending and a
// centre strip, each once in the bar's colours and once in its completion
// colours, and the chevrons of a task scheduled against its scenario's
// direction. Shapes depend on the task type (standard, milestone, group,
// hammock), on split and half-row bars, and on the bar's height.
//
// Images are shared: every bar of the same pixel height and the same colours
// shows the same images. The cache keeps the most recently used sets and
// drops the oldest past a fixed number; a layer that still shows a dropped
// image keeps it alive, so dropping never changes what is on screen.
//
// Drawing coordinates here have y growing upwards (y0 the lower edge), as
// the images are shown upright in a y-down layer tree. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/RGBAColor.h"
#include "UI/ZKCABarColorReference.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zk {

class DrawingContext;
class Path;

// What the shape and size of a bar's images depend on.
struct ZKBarShape {
    double realPointHeight = 0;  // P: the bar's height in points before any scaling
    bool isTopHalf = false;
    bool isBottomHalf = false;
    uint64_t taskType = 0;  // 0 standard, 1 milestone, 2 group, 3 hammock
    bool splitStart = false;
    bool splitEnd = false;
    int groupDrawingStyle = 0;  // 0 feet hanging from the bar, 1 a tinted bar

    // H: twice P for a half-row bar.
    double fullHeight() const;
    // 1 top half, 2 bottom half, 0 full.
    int halfIndex() const;
    // b, e and c: the raw bar height, ending width and centre height.
    double barHeight() const;
    double endingWidth() const;
    double centerHeight() const;
    // The height of an ending image in units of P (before the backing scale).
    double endingImageHeight() const;
    // The outline width: 1, or 0.5 for small bars.
    double lineWidth() const;
};

// The ending outline for the rectangle `r` (y up) of a left or right ending,
// appended to `path`.
void appendBarEndingOutline(Path& path, const ZKBarShape& shape, bool isLeft, const Rect& r);
// One ending drawn into `context` (y up) in the colours of `reference`. In
// a bitmap with outlines on, the completed part leaves its outline band
// clear so that the bar's own outline beneath shows.
void drawBarEnding(DrawingContext& context, const ZKBarShape& shape, bool isLeft, bool complete,
                   const ZKCABarColorReference& reference, const Rect& r, bool vector);
// The centre strip: a flat fill, with its lower and upper outline when
// `outlined`.
void drawBarCenter(DrawingContext& context, const ZKBarShape& shape, const ZKCABarColorReference& reference, bool outlined,
                   const Rect& r);
// The chevrons pointing the way the task is scheduled (left for as soon as
// possible), in the fill colour darkened.
void drawBarChevron(DrawingContext& context, const RGBAColor& fill, bool asSoonAsPossible, bool isMilestone, const Rect& r);
// The chevron image of a bar at `scale` pixels per point.
Ref<Image> newBarChevronImage(const ZKBarShape& shape, const RGBAColor& fill, bool asSoonAsPossible, double scale);

// The images of one pixel height and one pair of colours.
class ZKBarColorContents final : public RefCounted {
public:
    // The shared set for (pixel height, colours), made when missing.
    static Ref<ZKBarColorContents> contentsForBarHeight(double pixelHeight, const Ref<ZKCABarColorReference>& reference);
    // The most sets kept, and how many are kept now.
    static constexpr size_t cacheCapacity = 256;
    static size_t cachedCount();

    explicit ZKBarColorContents(Ref<ZKCABarColorReference> reference) : reference_(std::move(reference)) {}
    const Ref<ZKCABarColorReference>& reference() const { return reference_; }

    // The ending image for the shape's half and type (or split side), made
    // on first use at `scale` pixels per point.
    Ref<Image> endingImage(const ZKBarShape& shape, double scale, bool isLeft, bool complete);
    Ref<Image> centerImage(const ZKBarShape& shape, double scale, bool outlined);

private:
    Ref<ZKCABarColorReference> reference_;
    std::array<Ref<Image>, 12> centers_;
    std::array<Ref<Image>, 15> leftEdges_;
    std::array<Ref<Image>, 15> rightEdges_;
};

} // namespace zk
