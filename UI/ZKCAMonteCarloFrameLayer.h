#pragma once
// The light frame with pointed ends around the range of a task's simulated
// finish dates. It shows a cached image of the frame at the layer's pixel
// height in three parts: the pointed halves as they are, and the image's
// middle column stretched between them. The cache keeps one image per pixel
// height, at most a bounded number.

#include "Platform/Layers/Layer.h"

namespace zk {

class ZKCAMonteCarloFrameLayer final : public Layer {
public:
    ZKCAMonteCarloFrameLayer();
    void setBounds(const Rect& r);

    // The frame image of height h pixels (2h wide), cached.
    static Ref<Image> monteCarloFrameImageWithHeight(double h);
    static size_t cachedImageCount();
    // The most heights the cache keeps; the oldest goes first.
    static constexpr size_t cacheLimit = 64;
    static void drawFrameInRect(const Rect& r, DrawingContext& context);

    bool drawInVectorContext(DrawingContext& context) override;
    bool rendersSublayersInVectorContext() const override { return false; }

private:
    Ref<Layer> leftEnd_, middle_, rightEnd_;
};

} // namespace zk
