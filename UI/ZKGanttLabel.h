#pragma once
// The text of one Gantt row label, measured and drawn: a thin wrapper over
// the text library, so that rows deal in strings and sizes only. Also the
// plain text layers of a chart's header.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/RGBAColor.h"

#include <memory>
#include <optional>
#include <string>

namespace zk {

class DrawingContext;
class Layer;

class ZKGanttLabel {
public:
    // A side label (dark, 11 points) or an over label (white, 9 points),
    // with the numbering `prefix` (the text's start) at three quarters of
    // the size.
    ZKGanttLabel(const std::string& text, size_t prefixBytes, bool over);
    ~ZKGanttLabel();
    ZKGanttLabel(const ZKGanttLabel&) = delete;
    ZKGanttLabel& operator=(const ZKGanttLabel&) = delete;

    std::string utf8() const;
    // In UTF-16 units.
    size_t length() const;
    double pointSizeAt(size_t index) const;
    // The measured size plus a margin of 3 by 4 points.
    Size measuredSize() const;

    // Draws the text placed in `bounds` (2 points off its top and bottom);
    // with a halo colour, first the glyphs' surroundings in that colour.
    void draw(DrawingContext& context, const Rect& bounds, const std::optional<RGBAColor>& halo) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

enum class ZKHeaderTextAlignment { Left, Center };

// A text layer for chart headers, anchored at its top-left; on screen its
// text is drawn once, at `contentsScale` pixels per point.
Ref<Layer> makeHeaderTextLayer(const std::string& text, double pointSize, bool bold, const Rect& frame, ZKHeaderTextAlignment alignment,
                               double contentsScale);

} // namespace zk
