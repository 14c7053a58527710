#pragma once
// Text with attributes over ranges: UTF-16 code units (the unit in which
// selections and ranges are counted), each unit carrying a font, a colour
// and an underline flag. Runs of equal attributes are merged.

#include "Platform/Graphics/RGBAColor.h"
#include "Platform/Text/Font.h"

#include <cstddef>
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

struct TextAttributes {
    Font font = Font::userFont(13);
    RGBAColor color{0, 0, 0, 1};
    bool underline = false;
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
