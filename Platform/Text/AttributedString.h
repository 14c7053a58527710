#pragma once
// Text with attributes over ranges: UTF-16 code units (the unit in which
// selections and ranges are counted), each unit carrying a font, a colour
// and an underline flag, and optionally kerning, a paragraph style,
// strikethrough, an outline stroke width and a shadow. Runs of equal
// attributes are merged.

#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/RGBAColor.h"
#include "Platform/Text/Font.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// A range of characters in an attributed string.
struct AttributedRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    friend bool operator==(const AttributedRange&, const AttributedRange&) = default;
};

// Paragraph alignment as the text system counts it: 0 left, 1 right,
// 2 centre, 3 justified, 4 natural.
struct ParagraphStyle {
    int64_t alignment = 4;
    // Extra space between the lines of a paragraph, in points.
    double lineSpacing = 0;
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

struct TextShadow {
    Size offset;
    double blurRadius = 0;
    RGBAColor color{0, 0, 0, 1.0 / 3};
    friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

struct TextAttributes {
    Font font = Font::userFont(13);
    RGBAColor color{0, 0, 0, 1};
    bool underline = false;
    // Extra advance after each character in points; absent means the
    // font's own kerning, an explicit 0 kerning off.
    std::optional<double> kern{};
    std::optional<ParagraphStyle> paragraphStyle{};
    bool strikethrough = false;
    // Outline width in percent of the font size; absent draws filled glyphs.
    std::optional<double> strokeWidth{};
    std::optional<TextShadow> shadow{};
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

class AttributedString {
public:
    AttributedString() = default;
    AttributedString(std::string_view utf8, const TextAttributes& attributes);

    void append(std::string_view utf8, const TextAttributes& attributes);
    // Sets the attributes of `range` (clamped to the text).
    void setAttributes(AttributedRange range, const TextAttributes& attributes);
    // Replaces `range` (clamped) with text carrying the attributes of the
    // unit before it (or of the first unit when it starts the text).
    void replaceCharacters(AttributedRange range, std::string_view utf8);

    const std::u16string& string() const { return text_; }
    std::string utf8() const;
    size_t length() const { return text_.size(); }
    // The attributes at `index` and the run they belong to; the last run's
    // for an index past the end, defaults for an empty string.
    TextAttributes attributesAt(size_t index, AttributedRange* effectiveRange = nullptr) const;

    struct Run {
        AttributedRange range;
        TextAttributes attributes;
    };
    const std::vector<Run>& runs() const { return runs_; }

private:
    void mergeRuns();

    std::u16string text_;
    std::vector<Run> runs_;
};

} // namespace zk
