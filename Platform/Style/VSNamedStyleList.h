#pragma once
// The ordered named styles of a style context, with unique identifiers.
// Owned by the context; edits here register no undo (callers that need it,
// such as change application, register their own).

#include "Platform/Style/VSNamedStyle.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VSNamedStyleList {
public:
    explicit VSNamedStyleList(VSStyleContext* context) : context_(context) {}

    const std::vector<Ref<VSNamedStyle>>& namedStyles() const { return namedStyles_; }

    // Adds a new named style at the index (clamped to the count). An empty
    // identifier gets a new unique one; an identifier already in the list
    // gives null and adds nothing.
    Ref<VSNamedStyle> addNamedStyle(std::string name, std::string identifier, size_t atIndex);
    // Takes the given styles (those of the list) out and puts them, in the
    // given order, at the index counted after taking them out (clamped).
    void moveNamedStyles(const std::vector<Ref<VSNamedStyle>>& styles, size_t toIndex);
    void removeFromNamedStylesAtIndex(size_t index);
    void removeAllNamedStyles() { namedStyles_.clear(); }

    Ref<VSNamedStyle> namedStyleWithIdentifier(std::string_view identifier) const;
    Ref<VSNamedStyle> namedStyleWithName(std::string_view name) const;
    // The index of the style, or -1.
    long indexOfNamedStyle(const VSStyle* style) const;

private:
    std::string newIdentifier() const;

    VSStyleContext* context_;  // the owning context
    std::vector<Ref<VSNamedStyle>> namedStyles_;
};

} // namespace zk
