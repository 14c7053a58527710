#pragma once
// A layer that draws a path: filled, stroked or both. It draws as paths
// both on screen and in vector output, so it keeps no bitmap.

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Layers/Layer.h"

#include <vector>

namespace zk {

class ShapeLayer : public Layer {
public:
    const Path& path() const { return path_; }
    void setPath(Path path) { path_ = std::move(path); }
    RGBAColor fillColor() const { return fillColor_; }
    void setFillColor(const RGBAColor& c) { fillColor_ = c; }
    RGBAColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const RGBAColor& c) { strokeColor_ = c; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }
    const std::vector<double>& lineDashPattern() const { return dash_; }
    void setLineDashPattern(std::vector<double> dash) { dash_ = std::move(dash); }
    void setLineCap(LineCap cap) { cap_ = cap; }
    void setLineJoin(LineJoin join) { join_ = join; }

    bool drawsContent() const override { return false; }
    bool drawsAsPaths() const override { return true; }
    bool drawInVectorContext(DrawingContext& context) override;
    // Inside the path (filled shapes) rather than the bounds.
    bool containsPoint(Point p) const override;

    // Draws the shape; the renderer calls it for screen and vector output.
    void drawShape(DrawingContext& context) const;

protected:
    Ref<Layer> makePresentationCopy() const override;

private:
    Path path_;
    RGBAColor fillColor_{0, 0, 0, 1};
    RGBAColor strokeColor_ = RGBAColor::clear();
    double lineWidth_ = 1;
    std::vector<double> dash_;
    LineCap cap_ = LineCap::Butt;
    LineJoin join_ = LineJoin::Miter;
};

// A layer filled with a linear gradient between unit points of its bounds.
class GradientLayer : public Layer {
public:
    std::vector<GradientStop> stops;
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};

    bool drawsContent() const override { return false; }
    bool drawsAsPaths() const override { return true; }
    bool drawInVectorContext(DrawingContext& context) override;
    void drawGradient(DrawingContext& context) const;

protected:
    Ref<Layer> makePresentationCopy() const override;
};

} // namespace zk
