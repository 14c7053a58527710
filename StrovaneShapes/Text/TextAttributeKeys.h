#pragma once
// The attributes of diagram text addressed one at a time, as the attribute
// edits of a text area change them: a key and a value that may be absent.
// Font and colour always have a value in a text; removing them restores
// the default font and black. Underline and strikethrough are the integer
// 1 when on; kerning and outline width are numbers.
//
// The key texts are those of the per-paragraph font attributes that style
// dictionaries store under "FontStyle".

#include "Platform/Text/AttributedString.h"

#include <cstdint>
#include <variant>

namespace zk {

inline constexpr const char* NSFontAttributeName = "NSFont";
inline constexpr const char* NSFontNameAttribute = "NSFontNameAttribute";
inline constexpr const char* NSFontSizeAttribute = "NSFontSizeAttribute";
inline constexpr const char* NSForegroundColorAttributeName = "NSColor";
inline constexpr const char* NSKernAttributeName = "NSKern";

enum class TextAttributeKey {
    Font,
    ForegroundColor,
    Kern,
    ParagraphStyle,
    UnderlineStyle,
    StrikethroughStyle,
    StrokeWidth,
    Shadow,
};

// std::monostate is the absent value.
using TextAttributeValue = std::variant<std::monostate, Font, RGBAColor, double, int64_t, ParagraphStyle, TextShadow>;

TextAttributeValue textAttributeValue(const TextAttributes& attributes, TextAttributeKey key);
// Sets the key to the value, or removes it for an absent value. A value of
// another kind than the key takes counts as absent.
void setTextAttributeValue(TextAttributes& attributes, TextAttributeKey key, const TextAttributeValue& value);

// The value of the key at `index` and the longest range inside `limit`
// over which it is the same.
TextAttributeValue textAttributeValueAt(const AttributedString& text, TextAttributeKey key, size_t index,
                                        AttributedRange limit, AttributedRange* effectiveRange);

} // namespace zk
