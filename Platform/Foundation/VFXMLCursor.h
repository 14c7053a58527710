#pragma once
// A reading position in a document's tree: the element it stands in, and
// the next child of that element to be read. Opening a child element steps
// into it; closing steps back out to just after it, skipping whatever of it
// was not read.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFXMLElement.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VFXMLDocument;

class VFXMLCursor {
public:
    // Stands in the document's root element.
    explicit VFXMLCursor(Ref<VFXMLDocument> document);
    // Stands in the given element (for reading a detached tree).
    explicit VFXMLCursor(Ref<VFXMLElement> element);

    // The element the cursor stands in; null only for a document without a
    // root.
    Ref<VFXMLElement> currentElement() const;
    std::optional<std::string> attributeNamed(std::string_view name) const;
    // The next child element (texts skipped), without moving; null when none.
    Ref<VFXMLElement> peekNextChildElement() const;

    // When the next child element (texts skipped) has that name, enters it
    // and answers true. Otherwise the position stays before that element
    // and the answer is false.
    bool openNextChildElementNamed(std::string_view name);
    // Enters the next child element, whatever its name; false when none.
    bool openNextChildElement();
    // Leaves the current element to the position after it. Closing the
    // element the cursor started in does nothing.
    void closeElement();
    // The next child (text or element) of the current element, and moves
    // past it; nullopt at the end.
    std::optional<VFXMLChild> nextChild();
    // The next child (text, element or comment) of the current element,
    // without moving; nullopt at the end.
    std::optional<VFXMLChild> peekNextChild() const;
    // Enters the element that nextChild() has just returned; false (and no
    // move) when the child last returned was not an element.
    bool openElement();
    // Depth below the starting element (0 there).
    size_t depth() const { return stack_.size() - 1; }

private:
    struct Position {
        Ref<VFXMLElement> element;
        size_t nextChild = 0;
    };
    Ref<VFXMLDocument> document_;
    std::vector<Position> stack_;
};

} // namespace zk
