#pragma once
// An element of the XML node model, with the editing operations the
// mappers use to build plan XML.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLNode.h"

namespace zk {

class HNMSPCXMLElement : public HNMSPCXMLNode {
public:
    // Parses the text as a document and takes its root element out of it;
    // null with the parser's error on failure.
    static Ref<HNMSPCXMLElement> elementWithXMLString(std::string_view xml, Error* error);

    // Throws when the node has a parent or is not a child kind (element,
    // text, CDATA, processing instruction, comment).
    void addChild(const Ref<HNMSPCXMLNode>& child);
    // Inserts before the child-kind child at that index; an index equal to
    // their number appends, a larger one throws.
    void insertChild(const Ref<HNMSPCXMLNode>& child, size_t atIndex);
    void removeChild(const Ref<HNMSPCXMLNode>& child);
    void removeAllChildren();
    // Counts child kinds only; nothing happens out of range.
    void removeChildAtIndex(size_t index);
    void setChildren(const std::vector<Ref<HNMSPCXMLNode>>& children);
    void replaceChildAtIndex(size_t index, const Ref<HNMSPCXMLNode>& withNode);
    Ref<HNMSPCXMLElement> addChildElementWithName(std::string_view name);
    Ref<HNMSPCXMLElement> addChildElementWithName(std::string_view name, std::string_view stringValue);
    Ref<HNMSPCXMLElement> insertChildElementWithName(std::string_view name, size_t atIndex);
    Ref<HNMSPCXMLElement> insertChildElementWithName(std::string_view name, std::string_view stringValue,
                                                     size_t atIndex);
    void addComment(std::string_view text);
    void insertComment(std::string_view text, size_t atIndex);

    std::vector<Ref<HNMSPCXMLNode>> attributes() const;
    Ref<HNMSPCXMLNode> attributeForName(std::string_view name) const;
    // Throws when the node has a parent or is not an attribute; replaces an
    // attribute of the same name.
    void addAttribute(const Ref<HNMSPCXMLNode>& attribute);
    void removeAttribute(const Ref<HNMSPCXMLNode>& attribute);
    void removeAllAttributes();
    void removeAttributeForName(std::string_view name);
    void setAttributes(const std::vector<Ref<HNMSPCXMLNode>>& attributes);

    std::vector<Ref<HNMSPCXMLNode>> namespaces() const;
    // "" asks for the element's own namespace.
    Ref<HNMSPCXMLNode> namespaceForPrefix(std::string_view prefix) const;
    // Throws when the namespace belongs to an element or is not a namespace;
    // replaces a declaration of the same prefix; an empty prefix makes it the
    // element's own namespace.
    void addNamespace(const Ref<HNMSPCXMLNode>& aNamespace);
    // Elements and attributes of the subtree that used a removed declaration
    // lose their namespace.
    void removeNamespace(const Ref<HNMSPCXMLNode>& aNamespace);
    void removeAllNamespaces();
    void removeNamespaceForPrefix(std::string_view prefix);
    void setNamespaces(const std::vector<Ref<HNMSPCXMLNode>>& namespaces);
    // The declaration for the name's prefix here or on the nearest ancestor;
    // a name without prefix gives null, "" the default declaration.
    Ref<HNMSPCXMLNode> resolveNamespaceForName(std::string_view name) const;
    std::optional<std::string> resolvePrefixForNamespaceURI(std::string_view URI) const;

    std::vector<Ref<HNMSPCXMLElement>> elementsForName(std::string_view name) const;
    std::vector<Ref<HNMSPCXMLElement>> elementsForLocalName(std::string_view localName, std::string_view URI) const;

protected:
    explicit HNMSPCXMLElement(_xmlNode* item) : HNMSPCXMLNode(item) {}
    friend class HNMSPCXMLNode;
};

} // namespace zk
