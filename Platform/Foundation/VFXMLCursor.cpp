#include "Platform/Foundation/VFXMLCursor.h"

#include "Platform/Foundation/VFXMLDocument.h"

namespace zk {

VFXMLCursor::VFXMLCursor(Ref<VFXMLDocument> document) : document_(std::move(document))
{
    stack_.push_back(Position{document_ ? document_->rootElement() : nullptr, 0});
}

VFXMLCursor::VFXMLCursor(Ref<VFXMLElement> element) { stack_.push_back(Position{std::move(element), 0}); }

Ref<VFXMLElement> VFXMLCursor::currentElement() const { return stack_.back().element; }

std::optional<std::string> VFXMLCursor::attributeNamed(std::string_view name) const
{
    const Ref<VFXMLElement>& e = stack_.back().element;
    return e ? e->attributeNamed(name) : std::nullopt;
}

Ref<VFXMLElement> VFXMLCursor::peekNextChildElement() const
{
    const Position& p = stack_.back();
    if (!p.element)
        return nullptr;
    const auto& children = p.element->children();
    for (size_t i = p.nextChild; i < children.size(); ++i)
        if (children[i].isElement())
            return children[i].element();
    return nullptr;
}

bool VFXMLCursor::openNextChildElementNamed(std::string_view name)
{
    Position& p = stack_.back();
    if (!p.element)
        return false;
    const auto& children = p.element->children();
    size_t i = p.nextChild;
    while (i < children.size() && !children[i].isElement())
        ++i;
    if (i == children.size() || children[i].element()->name() != name)
        return false;
    p.nextChild = i + 1;
    // Copy before push_back: the reference into the stack may move.
    Ref<VFXMLElement> child = children[i].element();
    stack_.push_back(Position{std::move(child), 0});
    return true;
}

bool VFXMLCursor::openNextChildElement()
{
    Ref<VFXMLElement> next = peekNextChildElement();
    return next && openNextChildElementNamed(next->name());
}

void VFXMLCursor::closeElement()
{
    if (stack_.size() > 1)
        stack_.pop_back();
}

std::optional<VFXMLChild> VFXMLCursor::nextChild()
{
    Position& p = stack_.back();
    if (!p.element || p.nextChild >= p.element->children().size())
        return std::nullopt;
    return p.element->children()[p.nextChild++];
}

std::optional<VFXMLChild> VFXMLCursor::peekNextChild() const
{
    const Position& p = stack_.back();
    if (!p.element || p.nextChild >= p.element->children().size())
        return std::nullopt;
    return p.element->children()[p.nextChild];
}

bool VFXMLCursor::openElement()
{
    const Position& p = stack_.back();
    if (!p.element || p.nextChild == 0)
        return false;
    Ref<VFXMLElement> child = p.element->children()[p.nextChild - 1].element();
    if (!child)
        return false;
    stack_.push_back(Position{std::move(child), 0});
    return true;
}

} // namespace zk
