#include "UI/ZKPertNodeText.h"

#include "Platform/Layers/TextLayer.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/TextLayout.h"

namespace zk {

namespace {

Font nodeFont(double size) { return Font::userFont(size); }

// The text cut at its end with an ellipsis so that it fits `width`.
std::string truncatedToWidth(const std::string& text, const Font& font, double width)
{
    if (width <= 0 || font.widthOfString(text) <= width)
        return text;
    const std::string ellipsis = "\u2026";
    AttributedString whole(text, {font});
    size_t units = whole.length();
    auto prefix = [&](size_t n) {
        AttributedString cut = whole;
        cut.replaceCharacters({n, units - n}, "");
        return cut.utf8() + ellipsis;
    };
    size_t lo = 0, hi = units;
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (font.widthOfString(prefix(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo == 0 ? ellipsis : prefix(lo);
}

} // namespace

Ref<Layer> newNodeTextLayer(bool wrapped)
{
    auto layer = make<TextLayer>();
    layer->setWrapped(wrapped);
    return layer;
}

void setNodeTextWrapped(Layer& layer, bool wrapped)
{
    if (auto* text = dynamic_cast<TextLayer*>(&layer))
        text->setWrapped(wrapped);
}

void setNodeText(Layer& layer, const std::string& text, double size, const RGBAColor& color)
{
    auto* textLayer = dynamic_cast<TextLayer*>(&layer);
    if (!textLayer)
        return;
    Font font = nodeFont(size);
    std::string shown = textLayer->isWrapped() ? text : truncatedToWidth(text, font, layer.bounds().width());
    textLayer->setString(AttributedString(shown, {font, color}));
}

RGBAColor nodeTextColor(const Layer& layer)
{
    auto* text = dynamic_cast<const TextLayer*>(&layer);
    return text ? text->string().attributesAt(0).color : RGBAColor::clear();
}

double nodeTextWidth(const std::string& text, double size) { return nodeFont(size).widthOfString(text); }

double nodeTextLineHeight(double size) { return nodeFont(size).metrics().lineHeight; }

double nodeFontMinimumHeight(double size)
{
    FontMetrics m = nodeFont(size).metrics();
    return m.ascent - m.descent + m.leading;
}

double nodeTextWrappedHeight(const std::string& text, double size, double width)
{
    TextLayout layout(AttributedString(text, {nodeFont(size)}));
    layout.setContainers({Size{width, TextLayout::unlimited}});
    double height = 0;
    for (const LineFragment& line : layout.lineFragments())
        height += line.rect.height();
    return height;
}

} // namespace zk
