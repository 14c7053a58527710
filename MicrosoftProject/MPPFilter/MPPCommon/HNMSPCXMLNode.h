#pragma once
// A small document object model over libxml2 for the plan's own XML (the
// scenario files and "__TOC.xml" of a plan package), with the path queries
// of HNMSPIXQuery answered by XPath.
//
// A node wraps exactly one libxml2 item, and an item has at most one
// wrapper: every operation that hands out a node gives the existing wrapper
// when there is one. A wrapper keeps its item alive; an item inside a tree
// belongs to its parent. When an item is destroyed (the last holder of a
// parentless item lets go, or a child is removed), the wrapped items inside
// it are taken out first and live on as parentless items of their wrappers,
// so no wrapper ever refers to a destroyed item.
//
// Failed preconditions (adding a node that has a parent, an index beyond the
// bounds, an unreadable number for a query) throw std::logic_error with the
// message the import's top level reports.
//
// Documents are parsed by HNMSPCXMLDocument. Libxml2's errors go to a
// per-thread record (lastError()), never to the process's error output.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIXQuery.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace zk {

inline constexpr const char* MSPCXMLErrorDomain = "MSPCXMLErrorDomain";

class HNMSPCXMLElement;
class HNMSPCXMLDocument;

// Item kinds: libxml2's node-type numbers.
enum HNMSPCXMLNodeKind : int {
    HNMSPCXMLElementKind = 1,
    HNMSPCXMLAttributeKind = 2,
    HNMSPCXMLTextKind = 3,
    HNMSPCXMLCDATAKind = 4,
    HNMSPCXMLProcessingInstructionKind = 7,
    HNMSPCXMLCommentKind = 8,
    HNMSPCXMLDocumentKind = 9,
    HNMSPCXMLDTDKind = 14,
    HNMSPCXMLNamespaceKind = 18,
};

// Serialisation options (bits).
enum : unsigned {
    HNMSPCXMLNodeCompactEmptyElement = 0x4,
    HNMSPCXMLNodePrettyPrint = 0x20000,
};

class HNMSPCXMLNode : public Object, public HNMSPIXQuery {
public:
    // Creation; each gives null when libxml2 cannot make the item.
    // No namespace resolution: a prefixed name is stored as written.
    static Ref<HNMSPCXMLElement> elementWithName(std::string_view name);
    static Ref<HNMSPCXMLElement> elementWithName(std::string_view name, std::string_view stringValue);
    static Ref<HNMSPCXMLElement> elementWithName(std::string_view name,
                                                 const std::vector<Ref<HNMSPCXMLNode>>& children,
                                                 const std::vector<Ref<HNMSPCXMLNode>>& attributes);
    // An element in a new unprefixed namespace with that URI.
    static Ref<HNMSPCXMLElement> elementWithNameURI(std::string_view name, std::string_view URI);
    // A free attribute; no value gives an attribute without value text.
    static Ref<HNMSPCXMLNode> attributeWithName(std::string_view name, std::optional<std::string_view> stringValue);
    static Ref<HNMSPCXMLNode> attributeWithName(std::string_view name, std::string_view URI,
                                                std::optional<std::string_view> stringValue);
    // A free namespace declaration: name = prefix ("" for the default), value = URI.
    static Ref<HNMSPCXMLNode> namespaceWithName(std::string_view name, std::string_view stringValue);
    static Ref<HNMSPCXMLNode> processingInstructionWithName(std::string_view name, std::string_view stringValue);
    static Ref<HNMSPCXMLNode> commentWithStringValue(std::string_view stringValue);
    static Ref<HNMSPCXMLNode> textWithStringValue(std::string_view stringValue);

    // The wrapper of a libxml2 item (existing or new); null for null. An
    // element gives an HNMSPCXMLElement, a document an HNMSPCXMLDocument.
    static Ref<HNMSPCXMLNode> nodeWithPrimitive(_xmlNode* item);

    int kind() const { return kind_; }
    // The name as stored: an element or attribute made with a prefixed name
    // keeps the prefix, one read by the parser has its local name; for a
    // namespace declaration the prefix ("" for the default namespace).
    std::string name() const;
    void setName(std::string_view name);
    // Elements and other child kinds: the text of all descendants;
    // attributes: their value (none without one); namespaces: the URI.
    std::optional<std::string> stringValue() const;
    // Stores the text unchanged (children of an element are replaced).
    void setStringValue(std::string_view value);

    size_t index() const;
    size_t level() const;
    Ref<HNMSPCXMLNode> parent() const;
    Ref<HNMSPCXMLDocument> rootDocument() const;
    size_t childCount() const;
    std::vector<Ref<HNMSPCXMLNode>> children() const;
    // Null for a node without children; throws past the last child.
    Ref<HNMSPCXMLNode> childAtIndex(size_t index) const;
    Ref<HNMSPCXMLNode> previousSibling() const;
    Ref<HNMSPCXMLNode> nextSibling() const;
    Ref<HNMSPCXMLNode> previousNode() const;
    Ref<HNMSPCXMLNode> nextNode() const;
    // Takes the item out of its parent; nothing happens without one.
    void detach();
    // "/a[1]/b[2]/@c" style location of the node.
    std::string XPath() const;

    std::string localName() const;
    std::string prefix() const;
    // The namespace URI of an element or attribute.
    std::optional<std::string> URI() const;
    void setURI(std::optional<std::string_view> URI);
    static std::string localNameForName(std::string_view name);
    static std::string prefixForName(std::string_view name);

    std::string description() const { return XMLString(); }
    std::string XMLString() const { return XMLStringWithOptions(0); }
    std::string XMLStringWithOptions(unsigned options) const;

    // XPath 1.0 from this node (documents and child kinds only). Prefixed
    // namespace declarations of the root element are registered; none on
    // failure (with lastError() in the error), an empty list for a result
    // that is not a node set.
    std::optional<std::vector<Ref<HNMSPCXMLNode>>> nodesForXPath(std::string_view xpath, Error* error) const;

    // A deep, parentless copy.
    Ref<HNMSPCXMLNode> copy() const;
    _xmlNode* XMLNode() const { return item_; }
    _xmlNode* XMLNodeCopy() const;

    // On elements only (else throws): the attribute of that name, made
    // without value when missing; a given value is set. Returns it.
    Ref<HNMSPCXMLNode> setAttributeWithName(std::string_view name, std::optional<std::string_view> stringValue);
    Ref<HNMSPCXMLNode> setAttributeWithName(std::string_view name) { return setAttributeWithName(name, std::nullopt); }

    // Path queries.
    ValueArray objectsForXQuery(std::string_view xquery, Error* error) override;
    ValueArray objectsForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;
    // None: null and code 1; several: the last one and code 2.
    Value singleObjectForXQuery(std::string_view xquery, Error* error) override;
    // None: null, no error; several: throws.
    Value singleObjectForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, Error* error) override;
    std::optional<std::string> stringValueForXQuery(std::string_view xquery, const ValueDictionary& constants,
                                                    Error* error) override;
    int64_t intValueForXQuery(std::string_view xquery, Error* error) override;
    int64_t intValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;
    double floatValueForXQuery(std::string_view xquery, Error* error) override;
    double floatValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;
    bool boolValueForXQuery(std::string_view xquery, Error* error) override;
    bool boolValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error) override;

    // The latest libxml2 error of this thread ("MSPCXMLErrorDomain", its
    // libxml2 code, the trimmed message); none when none is recorded.
    static std::optional<Error> lastError();

protected:
    // Takes a libxml2 item that has no wrapper yet and ties it to this one.
    explicit HNMSPCXMLNode(_xmlNode* item);
    ~HNMSPCXMLNode() override;

    _xmlNode* item_;
    int kind_;
    // For a namespace declaration: the element that declares it, or null.
    _xmlNode* namespaceOwner_ = nullptr;

    friend class HNMSPCXMLElement;
    friend class HNMSPCXMLDocument;
    friend struct HNMSPCXMLNodeAccess;
};

// A copy of the text without leading and trailing white space and line ends.
std::string MSPCTrimWhitespace(std::string_view text);

} // namespace zk
