#include "Platform/Layers/TextLayer.h"

#include "Platform/Graphics/DrawingContext.h"

namespace zk {

TextLayer::TextLayer() : layout_(std::make_shared<TextLayout>(AttributedString())) {}
TextLayer::~TextLayer() = default;

const AttributedString& TextLayer::string() const { return layout_->text(); }

void TextLayer::setString(AttributedString string) { layout_->setText(std::move(string)); }

void TextLayer::setAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    layout_->setAlignment(alignment);
}

void TextLayer::setWrapped(bool wrapped)
{
    wrapped_ = wrapped;
    layout_->setLineBreakMode(wrapped ? LineBreakMode::WordWrap : LineBreakMode::Clip);
}

Size TextLayer::preferredSize(double width) const
{
    TextLayout measure(layout_->text());
    measure.setLineBreakMode(wrapped_ ? LineBreakMode::WordWrap : LineBreakMode::Clip);
    measure.setContainers({Size{wrapped_ ? width : TextLayout::unlimited, TextLayout::unlimited}});
    Rect used = measure.usedRect(0);
    return {std::ceil(used.maxX()), std::ceil(used.maxY())};
}

bool TextLayer::drawInVectorContext(DrawingContext& context)
{
    Rect b = bounds().standardized();
    layout_->setContainers({Size{b.width(), TextLayout::unlimited}});
    context.saveGState();
    context.clipToRect(b);
    layout_->draw(context, 0, b.origin);
    context.restoreGState();
    return true;
}

Ref<Layer> TextLayer::makePresentationCopy() const
{
    auto copy = make<TextLayer>();
    copyPropertiesTo(*copy);
    copy->layout_ = layout_;
    copy->alignment_ = alignment_;
    copy->wrapped_ = wrapped_;
    return copy;
}

} // namespace zk
