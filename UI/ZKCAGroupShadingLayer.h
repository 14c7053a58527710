#pragma once
// The translucent box in a group's colour below an expanded group's bar,
// spanning the rows of its children: open at the top, with thin left, right
// and bottom edges and rounded bottom corners. On screen it is seven
// sublayers (two corner images, one mirrored, and five plain strips), so
// that resizing redraws nothing; in vector output it draws itself as paths.

#include "Platform/Layers/Layer.h"

#include <optional>

namespace zk {

class ZKCAGroupShadingLayer final : public Layer {
public:
    ZKCAGroupShadingLayer();

    // Recolours and redraws the corners; nothing when the colour and the
    // radius are those in force.
    void setColor(std::optional<RGBAColor> color, double curveRadius, std::optional<RGBAColor> backgroundColor);
    const std::optional<RGBAColor>& color() const { return color_; }
    // The corner radius in force: the corners are radius + 1 points square.
    double curveRadius() const { return bottomLeftCorner_->bounds().width() - 1; }
    // How often the corner image was drawn (for the cache's sake).
    int cornerDrawings() const { return cornerDrawings_; }

    void layoutSublayers() override;
    // The window's backing scale changed: the corners are drawn again at
    // the new scale, with the same radius and colour.
    void backingScaleDidChange(double scale);

    bool drawInVectorContext(DrawingContext& context) override;
    bool rendersSublayersInVectorContext() const override { return false; }

    Layer* bottomLeftCorner() const { return bottomLeftCorner_.get(); }
    Layer* bottomRightCorner() const { return bottomRightCorner_.get(); }
    Layer* bottomMiddle() const { return bottomMiddle_.get(); }
    Layer* middle() const { return middle_.get(); }
    Layer* left() const { return left_.get(); }
    Layer* right() const { return right_.get(); }
    Layer* bottom() const { return bottom_.get(); }

private:
    std::optional<RGBAColor> color_;
    bool hasRadius_ = false;
    int cornerDrawings_ = 0;
    Ref<Layer> bottomLeftCorner_, bottomRightCorner_, bottomMiddle_, middle_, left_, right_, bottom_;
};

} // namespace zk
