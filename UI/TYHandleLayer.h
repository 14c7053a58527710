#pragma once
// The handle at the left of an outline row: a disclosure arrow for a row
// with children (pointing along +x when collapsed, a quarter turn down when
// expanded), a dot for a row without. Grey on light backgrounds, light
// grey on dark ones; always, never or only on hover shown; a ring while the
// pointer is over it. Arrow and dot are both eight-point polygons, so a
// change of state moves each point from the old shape to the new one over
// `time` (0 to 1). At rest a dot shows one of eight images made once per
// process instead of drawing.

#include "Platform/Layers/Layer.h"
#include "UI/TYHandleDrawing.h"

#include <cstdint>

namespace zk {

class TYHandleLayer : public Layer {
public:
    enum DrawingMode : int64_t { Always = 0, Never = 1, Hover = 2 };

    TYHandleLayer();

    static Size defaultSize() { return {15, 15}; }
    // Seconds a shape change takes.
    static constexpr double animationDuration = 0.2;

    int32_t hoverState() const { return hoverState_; }
    void setHoverState(int32_t state);
    bool isHoveringOverRow() const { return hoveringOverRow_; }
    void setHoveringOverRow(bool hovering);
    int64_t drawingMode() const { return drawingMode_; }
    void setDrawingMode(int64_t mode);
    bool expandable() const { return expandable_; }
    void setExpandable(bool expandable);
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    bool isDark() const { return isDark_; }
    void setIsDark(bool dark);

    // Progress from the source to the destination shape as set, and as
    // shown now while a change runs.
    double time() const { return time_; }
    double presentationTime() const;
    bool isAnimatingShape() const { return presentationTime() < 1; }
    // Strength of the hover ring (0 to 1).
    double hovering() const { return hovering_; }
    const TYHandleGeometry& sourceGeometry() const { return source_; }
    const TYHandleGeometry& destinationGeometry() const { return destination_; }

    virtual TYHandleGeometry geometryForCurrentState() const { return geometryForCurrentStateHovering(hoverState_ != 0); }
    TYHandleGeometry geometryForCurrentStateHovering(bool hovering) const;
    void updateGeometry() { startAnimatingToGeometry(geometryForCurrentState()); }
    // One of the shared images for the state, or null when it is drawn.
    virtual const TYHandleImage* staticImageForCurrentValues() const;
    // Source and destination agree again once a change has run.
    void finishedAnimatingContent() { source_ = destination_; time_ = 1; animationStart_ = -1; }

    void display() override;
    bool drawsContent() const override { return drawing_; }
    void drawInContext(DrawingContext& context) override;
    bool drawInVectorContext(DrawingContext& context) override;

protected:
    // Shows the image or draws; subclasses choose.
    void showStaticImage(const TYHandleImage& image);
    void displayByDrawing();

private:
    void updateOpacity();
    void startAnimatingToGeometry(const TYHandleGeometry& geometry);

    int32_t hoverState_ = 0;
    bool hoveringOverRow_ = false;
    int64_t drawingMode_ = Always;
    bool expandable_ = false;
    bool expanded_ = false;
    bool isDark_ = false;
    TYHandleGeometry source_, destination_;
    double time_ = 1;
    double animationStart_ = -1;  // media time the running change began
    double hovering_ = 0;
    bool drawing_ = true;
};

} // namespace zk
