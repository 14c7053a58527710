#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLNodeTree.h"

#include <cstdio>
#include <stdexcept>

namespace zk {

using namespace xmlnode;

namespace {

[[noreturn]] void consistencyFailure(const std::string& message) { throw std::logic_error(message); }

xmlNsPtr asNs(_xmlNode* item) { return reinterpret_cast<xmlNsPtr>(item); }

void checkChild(const Ref<HNMSPCXMLNode>& child)
{
    if (!child)
        consistencyFailure("Elements can only have text, elements, processing instructions, and comments as children");
    if (child->XMLNode()->parent || (child->kind() != HNMSPCXMLNamespaceKind && child->parent()))
        consistencyFailure("Cannot add a child that has a parent; detach or copy first");
    if (!isChildKind(child->kind()))
        consistencyFailure("Elements can only have text, elements, processing instructions, and comments as children");
}

Ref<HNMSPCXMLElement> asElement(const Ref<HNMSPCXMLNode>& node)
{
    return Ref<HNMSPCXMLElement>(dynamic_cast<HNMSPCXMLElement*>(node.get()));
}

} // namespace

Ref<HNMSPCXMLElement> HNMSPCXMLElement::elementWithXMLString(std::string_view xml, Error* error)
{
    Ref<HNMSPCXMLDocument> document = HNMSPCXMLDocument::withXMLString(xml, 0, error);
    if (!document)
        return nullptr;
    Ref<HNMSPCXMLElement> root = document->rootElement();
    if (root)
        root->detach();
    return root;
}

void HNMSPCXMLElement::addChild(const Ref<HNMSPCXMLNode>& child)
{
    checkChild(child);
    linkChild(item_, child->XMLNode(), nullptr);
}

void HNMSPCXMLElement::insertChild(const Ref<HNMSPCXMLNode>& child, size_t atIndex)
{
    checkChild(child);
    size_t count = 0;
    for (xmlNodePtr node = item_->children; node; node = node->next) {
        if (!isChildKind(node->type))
            continue;
        if (count == atIndex) {
            linkChild(item_, child->XMLNode(), node);
            return;
        }
        ++count;
    }
    if (atIndex != count)
        consistencyFailure("index (" + std::to_string(unsigned(atIndex)) + ") beyond bounds (" +
                           std::to_string(unsigned(count + 1)) + ")");
    linkChild(item_, child->XMLNode(), nullptr);
}

void HNMSPCXMLElement::removeChild(const Ref<HNMSPCXMLNode>& child)
{
    if (child && child->XMLNode()->parent == item_ && child->kind() != HNMSPCXMLAttributeKind)
        removeItem(child->XMLNode());
}

void HNMSPCXMLElement::removeAllChildren()
{
    while (item_->children)
        removeItem(item_->children);
}

void HNMSPCXMLElement::removeChildAtIndex(size_t index)
{
    size_t count = 0;
    for (xmlNodePtr node = item_->children; node; node = node->next) {
        if (!isChildKind(node->type))
            continue;
        if (count++ == index) {
            removeItem(node);
            return;
        }
    }
}

void HNMSPCXMLElement::setChildren(const std::vector<Ref<HNMSPCXMLNode>>& children)
{
    removeAllChildren();
    for (const auto& child : children)
        addChild(child);
}

void HNMSPCXMLElement::replaceChildAtIndex(size_t index, const Ref<HNMSPCXMLNode>& withNode)
{
    removeChildAtIndex(index);
    insertChild(withNode, index);
}

Ref<HNMSPCXMLElement> HNMSPCXMLElement::addChildElementWithName(std::string_view name)
{
    Ref<HNMSPCXMLElement> element = elementWithName(name);
    if (element)
        addChild(element);
    return element;
}

Ref<HNMSPCXMLElement> HNMSPCXMLElement::addChildElementWithName(std::string_view name, std::string_view stringValue)
{
    Ref<HNMSPCXMLElement> element = elementWithName(name, stringValue);
    if (element)
        addChild(element);
    return element;
}

Ref<HNMSPCXMLElement> HNMSPCXMLElement::insertChildElementWithName(std::string_view name, size_t atIndex)
{
    Ref<HNMSPCXMLElement> element = elementWithName(name);
    if (element)
        insertChild(element, atIndex);
    return element;
}

Ref<HNMSPCXMLElement> HNMSPCXMLElement::insertChildElementWithName(std::string_view name,
                                                                   std::string_view stringValue, size_t atIndex)
{
    Ref<HNMSPCXMLElement> element = elementWithName(name, stringValue);
    if (element)
        insertChild(element, atIndex);
    return element;
}

void HNMSPCXMLElement::addComment(std::string_view text)
{
    if (Ref<HNMSPCXMLNode> comment = commentWithStringValue(text))
        addChild(comment);
}

void HNMSPCXMLElement::insertComment(std::string_view text, size_t atIndex)
{
    if (Ref<HNMSPCXMLNode> comment = commentWithStringValue(text))
        insertChild(comment, atIndex);
}

// Attributes -------------------------------------------------------------------

std::vector<Ref<HNMSPCXMLNode>> HNMSPCXMLElement::attributes() const
{
    std::vector<Ref<HNMSPCXMLNode>> result;
    for (xmlAttrPtr attribute = item_->properties; attribute; attribute = attribute->next)
        result.push_back(nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(attribute)));
    return result;
}

Ref<HNMSPCXMLNode> HNMSPCXMLElement::attributeForName(std::string_view name) const
{
    std::string text(name);
    for (xmlAttrPtr attribute = item_->properties; attribute; attribute = attribute->next)
        if (xmlStrEqual(attribute->name, xs(text)))
            return nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(attribute));
    return nullptr;
}

void HNMSPCXMLElement::addAttribute(const Ref<HNMSPCXMLNode>& attribute)
{
    if (attribute && attribute->kind() != HNMSPCXMLNamespaceKind && attribute->XMLNode()->parent)
        consistencyFailure("Cannot add an attribute with a parent; detach or copy first");
    if (!attribute || attribute->kind() != HNMSPCXMLAttributeKind)
        consistencyFailure("Not an attribute");
    removeAttributeForName(attribute->name());
    linkAttribute(item_, reinterpret_cast<xmlAttrPtr>(attribute->XMLNode()));
}

void HNMSPCXMLElement::removeAttribute(const Ref<HNMSPCXMLNode>& attribute)
{
    if (attribute && attribute->kind() == HNMSPCXMLAttributeKind && attribute->XMLNode()->parent == item_)
        removeItem(attribute->XMLNode());
}

void HNMSPCXMLElement::removeAllAttributes()
{
    while (item_->properties)
        removeItem(reinterpret_cast<xmlNodePtr>(item_->properties));
}

void HNMSPCXMLElement::removeAttributeForName(std::string_view name)
{
    std::string text(name);
    for (xmlAttrPtr attribute = item_->properties; attribute; attribute = attribute->next)
        if (xmlStrEqual(attribute->name, xs(text))) {
            removeItem(reinterpret_cast<xmlNodePtr>(attribute));
            return;
        }
}

void HNMSPCXMLElement::setAttributes(const std::vector<Ref<HNMSPCXMLNode>>& attributes)
{
    removeAllAttributes();
    for (const auto& attribute : attributes)
        addAttribute(attribute);
}

// Namespaces -----------------------------------------------------------------------

std::vector<Ref<HNMSPCXMLNode>> HNMSPCXMLElement::namespaces() const
{
    std::vector<Ref<HNMSPCXMLNode>> result;
    for (xmlNsPtr ns = item_->nsDef; ns; ns = ns->next) {
        Ref<HNMSPCXMLNode> node = nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(ns));
        node->namespaceOwner_ = item_;
        result.push_back(node);
    }
    return result;
}

Ref<HNMSPCXMLNode> HNMSPCXMLElement::namespaceForPrefix(std::string_view prefix) const
{
    std::string text(prefix);
    for (xmlNsPtr ns = item_->nsDef; ns; ns = ns->next) {
        bool match = text.empty() ? (item_->ns == ns || !ns->prefix) : xmlStrEqual(ns->prefix, xs(text));
        if (match) {
            Ref<HNMSPCXMLNode> node = nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(ns));
            node->namespaceOwner_ = item_;
            return node;
        }
    }
    return nullptr;
}

void HNMSPCXMLElement::addNamespace(const Ref<HNMSPCXMLNode>& aNamespace)
{
    if (aNamespace && aNamespace->kind() == HNMSPCXMLNamespaceKind && aNamespace->namespaceOwner_)
        consistencyFailure("Cannot add a namespace with a parent; detach or copy first");
    if (!aNamespace || aNamespace->kind() != HNMSPCXMLNamespaceKind)
        consistencyFailure("Not a namespace");
    removeNamespaceForPrefix(aNamespace->name());
    xmlNsPtr ns = asNs(aNamespace->XMLNode());
    ns->next = nullptr;
    xmlNsPtr* link = &item_->nsDef;
    while (*link)
        link = &(*link)->next;
    *link = ns;
    aNamespace->namespaceOwner_ = item_;
    if (!ns->prefix)
        item_->ns = ns;
}

void HNMSPCXMLElement::removeNamespace(const Ref<HNMSPCXMLNode>& aNamespace)
{
    if (!aNamespace || aNamespace->kind() != HNMSPCXMLNamespaceKind)
        return;
    xmlNsPtr ns = asNs(aNamespace->XMLNode());
    xmlNsPtr* link = &item_->nsDef;
    while (*link && *link != ns)
        link = &(*link)->next;
    if (!*link)
        return;
    *link = ns->next;
    ns->next = nullptr;
    forgetNamespace(item_, ns);
    aNamespace->namespaceOwner_ = nullptr;
}

void HNMSPCXMLElement::removeAllNamespaces()
{
    while (item_->nsDef)
        removeNamespace(nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(item_->nsDef)));
}

void HNMSPCXMLElement::removeNamespaceForPrefix(std::string_view prefix)
{
    std::string text(prefix);
    for (xmlNsPtr ns = item_->nsDef; ns; ns = ns->next)
        if (text.empty() ? !ns->prefix : xmlStrEqual(ns->prefix, xs(text))) {
            Ref<HNMSPCXMLNode> node = nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(ns));
            node->namespaceOwner_ = item_;
            removeNamespace(node);
            return;
        }
}

void HNMSPCXMLElement::setNamespaces(const std::vector<Ref<HNMSPCXMLNode>>& namespaces)
{
    removeAllNamespaces();
    for (const auto& ns : namespaces)
        addNamespace(ns);
}

Ref<HNMSPCXMLNode> HNMSPCXMLElement::resolveNamespaceForName(std::string_view name) const
{
    std::string prefix = prefixForName(name);
    if (!name.empty() && prefix.empty())
        return nullptr;
    for (xmlNodePtr element = item_; element && element->type == XML_ELEMENT_NODE; element = element->parent)
        for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next)
            if (prefix.empty() ? !ns->prefix : xmlStrEqual(ns->prefix, xs(prefix))) {
                Ref<HNMSPCXMLNode> node = nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(ns));
                node->namespaceOwner_ = element;
                return node;
            }
    return nullptr;
}

std::optional<std::string> HNMSPCXMLElement::resolvePrefixForNamespaceURI(std::string_view URI) const
{
    std::string href(URI);
    for (xmlNodePtr element = item_; element && element->type == XML_ELEMENT_NODE; element = element->parent)
        for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next)
            if (ns->prefix && xmlStrEqual(ns->href, xs(href)))
                return str(ns->prefix);
    return std::nullopt;
}

// Lookup by name ------------------------------------------------------------------

namespace {

std::vector<Ref<HNMSPCXMLElement>> matchingChildren(xmlNodePtr parent, const std::string& name,
                                                    const std::optional<std::string>& URI)
{
    std::vector<Ref<HNMSPCXMLElement>> result;
    if (name.empty())
        return result;
    bool prefixed = name.find(':') != std::string::npos;
    std::string local = HNMSPCXMLNode::localNameForName(name);
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        std::string childName = str(child->name);
        std::string childURI = child->ns ? str(child->ns->href) : std::string();
        bool match;
        if (!URI)
            match = childName == name;
        else if (prefixed)
            match = childName == name || (HNMSPCXMLNode::localNameForName(childName) == local && child->ns &&
                                          childURI == *URI);
        else
            match = childName == name && child->ns && childURI == *URI;
        if (match)
            result.push_back(asElement(HNMSPCXMLNode::nodeWithPrimitive(child)));
    }
    return result;
}

} // namespace

std::vector<Ref<HNMSPCXMLElement>> HNMSPCXMLElement::elementsForName(std::string_view name) const
{
    std::string text(name);
    std::optional<std::string> URI;
    if (!prefixForName(text).empty())
        if (Ref<HNMSPCXMLNode> ns = resolveNamespaceForName(text))
            URI = ns->stringValue();
    return matchingChildren(item_, text, URI);
}

std::vector<Ref<HNMSPCXMLElement>> HNMSPCXMLElement::elementsForLocalName(std::string_view localName,
                                                                          std::string_view URI) const
{
    std::string name(localName);
    if (auto prefix = resolvePrefixForNamespaceURI(URI))
        name = *prefix + ":" + name;
    return matchingChildren(item_, name, std::string(URI));
}

} // namespace zk
