#pragma once
// A layer showing an attributed string in its bounds, wrapped to the bounds
// width or on one line, drawn as text on screen and in vector output.

#include "Platform/Layers/Layer.h"
#include "Platform/Text/TextLayout.h"

#include <memory>

namespace zk {

class TextLayer : public Layer {
public:
    TextLayer();
    ~TextLayer() override;

    const AttributedString& string() const;
    void setString(AttributedString string);
    void setAlignment(TextAlignment alignment);
    void setWrapped(bool wrapped);
    bool isWrapped() const { return wrapped_; }
    // The size the text needs at the given width (unlimited when unwrapped).
    Size preferredSize(double width = TextLayout::unlimited) const;

    bool drawsContent() const override { return false; }
    bool drawsAsPaths() const override { return true; }
    bool drawInVectorContext(DrawingContext& context) override;

protected:
    Ref<Layer> makePresentationCopy() const override;

private:
    std::shared_ptr<TextLayout> layout_;
    TextAlignment alignment_ = TextAlignment::Left;
    bool wrapped_ = false;
};

} // namespace zk
