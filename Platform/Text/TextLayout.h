#pragma once
// Lays out an attributed string into one or more containers, one after the
// other (the pages of a text cell): lines fill the first container and
// continue in the next when the next line would not fit. Geometry is in each
// container's own coordinates (origin at its top-left, y downwards).

#include "Platform/Graphics/Geometry.h"
#include "Platform/Text/AttributedString.h"

#include <limits>
#include <memory>
#include <vector>

namespace zk {

class DrawingContext;

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharWrap, Clip };

struct LineFragment {
    size_t container = 0;
    AttributedRange characters;
    Rect rect;      // the full line: container width by line height
    Rect usedRect;  // the part glyphs cover
    double baseline = 0;  // y of the baseline in the container
};

class TextLayout {
public:
    static constexpr double unlimited = std::numeric_limits<double>::max();

    explicit TextLayout(AttributedString text);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Container sizes in points; one container of unlimited size by default.
    void setContainers(std::vector<Size> sizes);
    void setAlignment(TextAlignment alignment);
    void setLineBreakMode(LineBreakMode mode);
    void setText(AttributedString text);
    const AttributedString& text() const { return text_; }

    const std::vector<LineFragment>& lineFragments() const;
    // The area lines cover in a container (empty when none).
    Rect usedRect(size_t container) const;
    // The first unit that did not fit in any container (the length when all fit).
    size_t firstUnlaidCharacterIndex() const;

    // The unit under `point` in a container, with the fraction of the way
    // through its advance; points beside a line give its first or last unit,
    // points above or below give the nearest line. `length()` for no lines.
    size_t characterIndex(size_t container, Point point, double* fraction = nullptr) const;
    // One rectangle per line fragment the range touches, in its container.
    std::vector<std::pair<size_t, Rect>> selectionRects(AttributedRange range) const;

    void draw(DrawingContext& context, size_t container, Point origin) const;

private:
    void ensureLayout() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    AttributedString text_;
};

} // namespace zk
