#pragma once
// The small pieces a dependency line is built from, in one line colour: a
// piece of vertical and of horizontal run, a corner, angled first segments
// by height and an arrow head. Line layers stretch and mirror them, so all
// lines of a colour share one set. Line pieces are drawn at two pixels per
// point; the arrow at the contents scale it is first asked for.
//
// The shared sets are kept per colour, the most recently used ones up to a
// fixed number; a layer still showing a dropped piece keeps it alive.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

#include <cstddef>
#include <map>

namespace zk {

class Image;
class ZKCABarColorReference;

class ZKCAGanttLineContents final : public RefCounted {
public:
    // The shared set for a colour, made when missing.
    static Ref<ZKCAGanttLineContents> contentsForReference(const Ref<ZKCABarColorReference>& reference);
    static constexpr size_t cacheCapacity = 64;
    static size_t cachedCount();

    explicit ZKCAGanttLineContents(Ref<ZKCABarColorReference> reference);
    const Ref<ZKCABarColorReference>& reference() const { return reference_; }

    Ref<Image> verticalLineImage();
    Ref<Image> horizontalLineImage();
    Ref<Image> cornerImage();
    // The visible part of a corner for bounds smaller than a full one; null
    // when either side is 0 or less.
    Ref<Image> cornerImageForBounds(const Rect& bounds) const;
    // The first segment of a height (points), kept per height (at most 32
    // heights; the lowest is dropped first).
    Ref<Image> angledLineImageWithHeight(double height);
    // The arrow head, made on the first call and kept whatever arrow length
    // later calls pass, until invalidateArrowImage() or a call for another
    // contents scale.
    Ref<Image> arrowImageWithArrowLength(double arrowLength, double contentsScale);
    void invalidateArrowImage() { arrow_ = nullptr; }

private:
    Ref<ZKCABarColorReference> reference_;
    Ref<Image> vertical_, horizontal_, corner_, arrow_;
    std::map<double, Ref<Image>> angled_;
};

} // namespace zk
