#pragma once
// The bar drawn until a richer bar layer is installed in the row layer
// factory: a rounded bar with its finished part darker, a diamond for a
// milestone, a bar with pointed feet for an expanded group and a thin bar
// with peaks for a hammock. It draws as paths on screen and in print.

#include "UI/ZKGanttRowLayers.h"

namespace zk {

class ZKPlainBarLayer final : public ZKGanttBarLayer {
public:
    void setColorStyle(VSStyle* style, bool desaturate) override;
    void setFlatFillColor(const RGBAColor& color) override;
    RGBAColor fillColor() const override { return fill_; }
    double barHeight() const override;
    double barEndingWidth() const override;
    Rect internalBarRect() const override;

    bool drawsAsPaths() const override { return true; }
    bool drawInVectorContext(DrawingContext& context) override;

private:
    // The desired bar height the layer was sized for (its height).
    double rowBarHeight() const;

    RGBAColor fill_{0.45, 0.6, 0.85, 1};
    RGBAColor stroke_{0.3, 0.42, 0.62, 1};
    RGBAColor completion_{0.25, 0.38, 0.6, 1};
    bool flat_ = false;
};

} // namespace zk
