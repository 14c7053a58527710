#include "UI/ZKGanttLabel.h"

#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Layers/Layer.h"
#include "Platform/Text/TextLayout.h"

#include <cmath>

namespace zk {

namespace {
constexpr double sideLabelPointSize = 11;
constexpr double overLabelPointSize = 9;
constexpr double textMarginWidth = 3, textMarginHeight = 4;

void drawText(const AttributedString& text, const Rect& bounds, DrawingContext& context)
{
    if (text.length() == 0)
        return;
    Rect r = bounds.insetBy(0, 2);
    FontMetrics f = text.attributesAt(0).font.metrics();
    double l = f.ascent + f.descent;
    r.origin.y -= r.height() - std::ceil(l);
    TextLayout layout(text);
    layout.setLineBreakMode(LineBreakMode::Clip);
    layout.setContainers({Size{std::max(r.width(), 1.0), TextLayout::unlimited}});
    layout.draw(context, 0, r.origin);
}
} // namespace

struct ZKGanttLabel::Impl {
    AttributedString text;
};

ZKGanttLabel::ZKGanttLabel(const std::string& text, size_t prefixBytes, bool over) : impl_(std::make_unique<Impl>())
{
    TextAttributes attributes;
    attributes.font = Font::userFont(over ? overLabelPointSize : sideLabelPointSize);
    attributes.color = over ? RGBAColor{1, 1, 1, 1} : RGBAColor{0.1, 0.1, 0.1, 1};
    impl_->text = AttributedString(text, attributes);
    if (prefixBytes > 0) {
        TextAttributes small = attributes;
        small.font = attributes.font.withSize(attributes.font.pointSize() * 0.75);
        size_t units = AttributedString(text.substr(0, prefixBytes), attributes).length();
        impl_->text.setAttributes({0, units}, small);
    }
}

ZKGanttLabel::~ZKGanttLabel() = default;

std::string ZKGanttLabel::utf8() const { return impl_->text.utf8(); }
size_t ZKGanttLabel::length() const { return impl_->text.length(); }
double ZKGanttLabel::pointSizeAt(size_t index) const { return impl_->text.attributesAt(index).font.pointSize(); }

Size ZKGanttLabel::measuredSize() const
{
    TextLayout layout(impl_->text);
    Rect used = layout.usedRect(0);
    double height = used.height();
    if (height <= 0)
        height = impl_->text.attributesAt(0).font.metrics().lineHeight;
    return {used.width() + textMarginWidth, height + textMarginHeight};
}

void ZKGanttLabel::draw(DrawingContext& context, const Rect& bounds, const std::optional<RGBAColor>& halo) const
{
    if (halo && halo->alpha > 0) {
        // The text in the colour behind it, one point around every glyph,
        // parts lines and bars passing behind the label from its letters.
        AttributedString around = impl_->text;
        for (const AttributedString::Run& run : impl_->text.runs()) {
            TextAttributes a = run.attributes;
            a.color = halo->withAlpha(1);
            around.setAttributes(run.range, a);
        }
        for (double dx : {-1.0, 0.0, 1.0})
            for (double dy : {-1.0, 0.0, 1.0})
                if (dx != 0 || dy != 0)
                    drawText(around, bounds.offsetBy(dx, dy), context);
    }
    drawText(impl_->text, bounds, context);
}

namespace {
// A header text: drawn once into its bitmap on screen, as text in vector
// output.
class HeaderTextLayer final : public Layer {
public:
    HeaderTextLayer(AttributedString text, TextAlignment alignment) : layout_(std::move(text))
    {
        layout_.setAlignment(alignment);
        layout_.setLineBreakMode(LineBreakMode::Clip);
    }
    bool drawsContent() const override { return true; }
    void drawInContext(DrawingContext& context) override
    {
        Rect b = bounds();
        if (b.width() != laidOutWidth_) {
            layout_.setContainers({Size{b.width(), TextLayout::unlimited}});
            laidOutWidth_ = b.width();
        }
        layout_.draw(context, 0, b.origin);
    }
    bool drawInVectorContext(DrawingContext& context) override
    {
        drawInContext(context);
        return true;
    }

private:
    TextLayout layout_;
    double laidOutWidth_ = -1;
};
} // namespace

Ref<Layer> makeHeaderTextLayer(const std::string& text, double pointSize, bool bold, const Rect& frame, ZKHeaderTextAlignment alignment,
                               double contentsScale)
{
    TextAttributes a;
    a.font = bold ? Font::boldUserFont(pointSize) : Font::userFont(pointSize);
    a.color = {0.25, 0.25, 0.28, 1};
    auto l = make<HeaderTextLayer>(AttributedString(text, a),
                                   alignment == ZKHeaderTextAlignment::Center ? TextAlignment::Center : TextAlignment::Left);
    l->setAnchorPoint({0, 0});
    l->setPosition(frame.origin);
    l->setBounds({0, 0, frame.width(), frame.height()});
    l->setZPosition(20);
    l->setContentsScale(contentsScale);
    l->setNeedsDisplay();
    return l;
}

} // namespace zk
