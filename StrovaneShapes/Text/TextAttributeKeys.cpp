#include "StrovaneShapes/Text/TextAttributeKeys.h"

#include <algorithm>

namespace zk {

TextAttributeValue textAttributeValue(const TextAttributes& a, TextAttributeKey key)
{
    switch (key) {
    case TextAttributeKey::Font: return a.font;
    case TextAttributeKey::ForegroundColor: return a.color;
    case TextAttributeKey::Kern: return a.kern ? TextAttributeValue(*a.kern) : TextAttributeValue();
    case TextAttributeKey::ParagraphStyle: return a.paragraphStyle ? TextAttributeValue(*a.paragraphStyle) : TextAttributeValue();
    case TextAttributeKey::UnderlineStyle: return a.underline ? TextAttributeValue(int64_t(1)) : TextAttributeValue();
    case TextAttributeKey::StrikethroughStyle: return a.strikethrough ? TextAttributeValue(int64_t(1)) : TextAttributeValue();
    case TextAttributeKey::StrokeWidth: return a.strokeWidth ? TextAttributeValue(*a.strokeWidth) : TextAttributeValue();
    case TextAttributeKey::Shadow: return a.shadow ? TextAttributeValue(*a.shadow) : TextAttributeValue();
    }
    return {};
}

namespace {

std::optional<double> number(const TextAttributeValue& v)
{
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* i = std::get_if<int64_t>(&v))
        return double(*i);
    return std::nullopt;
}

} // namespace

void setTextAttributeValue(TextAttributes& a, TextAttributeKey key, const TextAttributeValue& v)
{
    switch (key) {
    case TextAttributeKey::Font:
        a.font = std::holds_alternative<Font>(v) ? std::get<Font>(v) : TextAttributes().font;
        break;
    case TextAttributeKey::ForegroundColor:
        a.color = std::holds_alternative<RGBAColor>(v) ? std::get<RGBAColor>(v) : RGBAColor{0, 0, 0, 1};
        break;
    case TextAttributeKey::Kern: a.kern = number(v); break;
    case TextAttributeKey::ParagraphStyle:
        a.paragraphStyle = std::holds_alternative<ParagraphStyle>(v) ? std::optional(std::get<ParagraphStyle>(v)) : std::nullopt;
        break;
    case TextAttributeKey::UnderlineStyle: a.underline = number(v).value_or(0) != 0; break;
    case TextAttributeKey::StrikethroughStyle: a.strikethrough = number(v).value_or(0) != 0; break;
    case TextAttributeKey::StrokeWidth: a.strokeWidth = number(v); break;
    case TextAttributeKey::Shadow:
        a.shadow = std::holds_alternative<TextShadow>(v) ? std::optional(std::get<TextShadow>(v)) : std::nullopt;
        break;
    }
}

TextAttributeValue textAttributeValueAt(const AttributedString& text, TextAttributeKey key, size_t index,
                                        AttributedRange limit, AttributedRange* effectiveRange)
{
    if (index >= text.length()) {
        if (effectiveRange)
            *effectiveRange = {index, 0};
        return {};
    }
    TextAttributeValue value = textAttributeValue(text.attributesAt(index), key);
    size_t start = index, end = index;
    size_t lower = std::min(limit.location, index), upper = std::min(std::max(limit.end(), index + 1), text.length());
    // Runs are merged only when every attribute agrees, so neighbouring runs
    // may share this one key.
    while (start > lower) {
        AttributedRange run;
        TextAttributeValue before = textAttributeValue(text.attributesAt(start - 1, &run), key);
        if (before != value)
            break;
        start = std::max(run.location, lower);
    }
    while (end < upper) {
        AttributedRange run;
        TextAttributeValue at = textAttributeValue(text.attributesAt(end, &run), key);
        if (at != value)
            break;
        end = std::min(run.end(), upper);
    }
    if (effectiveRange)
        *effectiveRange = {start, end - start};
    return value;
}

} // namespace zk
