#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLNode.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLNodeTree.h"

#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace zk {

using namespace xmlnode;

namespace {

xmlNsPtr asNamespace(_xmlNode* item) { return reinterpret_cast<xmlNsPtr>(item); }
xmlAttrPtr asAttr(_xmlNode* item) { return reinterpret_cast<xmlAttrPtr>(item); }

std::string format(const char* pattern, auto... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

[[noreturn]] void xmlNodeConsistencyFailure(const std::string& message) { throw std::logic_error(message); }

bool hasChildList(int kind)
{
    return kind == XML_DOCUMENT_NODE || kind == XML_DTD_NODE || isChildKind(kind);
}

} // namespace

struct HNMSPCXMLNodeAccess {
    static void clearOwner(HNMSPCXMLNode* node) { node->namespaceOwner_ = nullptr; }
};

void xmlnode::detachNamespaceWrapper(xmlNsPtr ns)
{
    if (ns->_private)
        HNMSPCXMLNodeAccess::clearOwner(static_cast<HNMSPCXMLNode*>(ns->_private));
}

std::string MSPCTrimWhitespace(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t start = 0, end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

HNMSPCXMLNode::HNMSPCXMLNode(_xmlNode* item) : item_(item)
{
    if (item->type == XML_NAMESPACE_DECL) {
        kind_ = HNMSPCXMLNamespaceKind;
        asNamespace(item)->_private = this;
    } else {
        kind_ = item->type;
        item->_private = this;
    }
}

HNMSPCXMLNode::~HNMSPCXMLNode()
{
    if (kind_ == HNMSPCXMLNamespaceKind) {
        xmlNsPtr ns = asNamespace(item_);
        ns->_private = nullptr;
        if (!namespaceOwner_)
            xmlFreeNs(ns);
        return;
    }
    item_->_private = nullptr;
    if (!item_->parent)
        destroyItem(item_);
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::nodeWithPrimitive(_xmlNode* item)
{
    if (!item)
        return nullptr;
    setUp();
    if (item->type == XML_NAMESPACE_DECL) {
        xmlNsPtr ns = asNamespace(item);
        if (ns->_private)
            return Ref<HNMSPCXMLNode>(static_cast<HNMSPCXMLNode*>(ns->_private));
        return Ref<HNMSPCXMLNode>(new HNMSPCXMLNode(item));
    }
    if (item->_private)
        return Ref<HNMSPCXMLNode>(static_cast<HNMSPCXMLNode*>(item->_private));
    if (item->type == XML_ELEMENT_NODE)
        return Ref<HNMSPCXMLNode>(new HNMSPCXMLElement(item));
    if (item->type == XML_DOCUMENT_NODE)
        return Ref<HNMSPCXMLNode>(new HNMSPCXMLDocument(item));
    return Ref<HNMSPCXMLNode>(new HNMSPCXMLNode(item));
}

// Creation ------------------------------------------------------------------

Ref<HNMSPCXMLElement> HNMSPCXMLNode::elementWithName(std::string_view name)
{
    setUp();
    xmlNodePtr item = xmlNewNode(nullptr, xs(std::string(name)));
    return item ? xqObjectAs<HNMSPCXMLElement>(Value(Ref<Object>(nodeWithPrimitive(item)))) : nullptr;
}

Ref<HNMSPCXMLElement> HNMSPCXMLNode::elementWithName(std::string_view name, std::string_view stringValue)
{
    Ref<HNMSPCXMLElement> element = elementWithName(name);
    if (element)
        element->setStringValue(stringValue);
    return element;
}

Ref<HNMSPCXMLElement> HNMSPCXMLNode::elementWithName(std::string_view name,
                                                     const std::vector<Ref<HNMSPCXMLNode>>& children,
                                                     const std::vector<Ref<HNMSPCXMLNode>>& attributes)
{
    Ref<HNMSPCXMLElement> element = elementWithName(name);
    if (element) {
        element->setChildren(children);
        element->setAttributes(attributes);
    }
    return element;
}

Ref<HNMSPCXMLElement> HNMSPCXMLNode::elementWithNameURI(std::string_view name, std::string_view URI)
{
    Ref<HNMSPCXMLElement> element = elementWithName(name);
    if (element)
        element->setURI(URI);
    return element;
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::attributeWithName(std::string_view name, std::optional<std::string_view> stringValue)
{
    setUp();
    xmlAttrPtr attribute = xmlNewProp(nullptr, xs(std::string(name)), nullptr);
    if (!attribute)
        return nullptr;
    if (stringValue) {
        std::string value(*stringValue);
        setAttributeValue(attribute, &value);
    }
    return nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(attribute));
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::attributeWithName(std::string_view name, std::string_view URI,
                                                    std::optional<std::string_view> stringValue)
{
    Ref<HNMSPCXMLNode> attribute = attributeWithName(name, stringValue);
    if (attribute)
        attribute->setURI(URI);
    return attribute;
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::namespaceWithName(std::string_view name, std::string_view stringValue)
{
    setUp();
    std::string prefix(name), href(stringValue);
    xmlNsPtr ns = xmlNewNs(nullptr, xs(href), prefix.empty() ? nullptr : xs(prefix));
    return ns ? nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(ns)) : nullptr;
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::processingInstructionWithName(std::string_view name, std::string_view stringValue)
{
    setUp();
    return nodeWithPrimitive(xmlNewPI(xs(std::string(name)), xs(std::string(stringValue))));
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::commentWithStringValue(std::string_view stringValue)
{
    setUp();
    return nodeWithPrimitive(xmlNewComment(xs(std::string(stringValue))));
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::textWithStringValue(std::string_view stringValue)
{
    setUp();
    return nodeWithPrimitive(xmlNewText(xs(std::string(stringValue))));
}

// Names and values ----------------------------------------------------------

std::string HNMSPCXMLNode::name() const
{
    if (kind_ == HNMSPCXMLNamespaceKind)
        return str(asNamespace(item_)->prefix);
    return str(item_->name);
}

void HNMSPCXMLNode::setName(std::string_view name)
{
    std::string text(name);
    if (kind_ == HNMSPCXMLNamespaceKind) {
        xmlNsPtr ns = asNamespace(item_);
        xmlFree(const_cast<xmlChar*>(ns->prefix));
        ns->prefix = text.empty() ? nullptr : xmlStrdup(xs(text));
    } else if (kind_ != HNMSPCXMLDocumentKind) {
        xmlNodeSetName(item_, xs(text));
    }
}

std::optional<std::string> HNMSPCXMLNode::stringValue() const
{
    if (kind_ == HNMSPCXMLNamespaceKind)
        return str(asNamespace(item_)->href);
    if (kind_ == HNMSPCXMLAttributeKind && !item_->children)
        return std::nullopt;
    if (kind_ != HNMSPCXMLAttributeKind && !isChildKind(kind_))
        return std::nullopt;
    xmlChar* content = xmlNodeGetContent(item_);
    std::string value = str(content);
    xmlFree(content);
    return value;
}

void HNMSPCXMLNode::setStringValue(std::string_view value)
{
    std::string text(value);
    if (kind_ == HNMSPCXMLNamespaceKind) {
        // Kept as given: the serialiser escapes it when it writes.
        xmlNsPtr ns = asNamespace(item_);
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(xs(text));
        return;
    }
    if (kind_ == HNMSPCXMLAttributeKind) {
        setAttributeValue(asAttr(item_), &text);
        return;
    }
    if (kind_ == HNMSPCXMLElementKind) {
        while (item_->children)
            removeItem(item_->children);
        if (!text.empty())
            if (xmlNodePtr node = xmlNewDocText(item_->doc, xs(text)))
                linkChild(item_, node, nullptr);
        return;
    }
    if (isChildKind(kind_))
        xmlNodeSetContent(item_, xs(text));
}

// Position --------------------------------------------------------------------

size_t HNMSPCXMLNode::index() const
{
    size_t count = 0;
    if (kind_ == HNMSPCXMLNamespaceKind) {
        if (!namespaceOwner_)
            return 0;
        for (xmlNsPtr ns = namespaceOwner_->nsDef; ns && ns != asNamespace(item_); ns = ns->next)
            ++count;
        return count;
    }
    for (xmlNodePtr sibling = item_->prev; sibling; sibling = sibling->prev)
        ++count;
    return count;
}

size_t HNMSPCXMLNode::level() const
{
    size_t count = 0;
    xmlNodePtr node = kind_ == HNMSPCXMLNamespaceKind ? namespaceOwner_ : item_->parent;
    if (kind_ == HNMSPCXMLNamespaceKind && node)
        ++count;
    if (kind_ == HNMSPCXMLNamespaceKind && node)
        node = node->parent;
    for (; node; node = node->parent)
        ++count;
    return count;
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::parent() const
{
    if (kind_ == HNMSPCXMLNamespaceKind)
        return nodeWithPrimitive(namespaceOwner_);
    return nodeWithPrimitive(item_->parent);
}

Ref<HNMSPCXMLDocument> HNMSPCXMLNode::rootDocument() const
{
    xmlNodePtr owner = kind_ == HNMSPCXMLNamespaceKind ? namespaceOwner_ : item_;
    if (!owner)
        return nullptr;
    if (owner->type == XML_DOCUMENT_NODE)
        return HNMSPCXMLDocument::nodeWithPrimitive(owner);
    return HNMSPCXMLDocument::nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(owner->doc));
}

size_t HNMSPCXMLNode::childCount() const
{
    if (!hasChildList(kind_))
        return 0;
    size_t count = 0;
    for (xmlNodePtr child = item_->children; child; child = child->next)
        ++count;
    return count;
}

std::vector<Ref<HNMSPCXMLNode>> HNMSPCXMLNode::children() const
{
    std::vector<Ref<HNMSPCXMLNode>> result;
    if (hasChildList(kind_))
        for (xmlNodePtr child = item_->children; child; child = child->next)
            result.push_back(nodeWithPrimitive(child));
    return result;
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::childAtIndex(size_t index) const
{
    size_t count = childCount();
    if (count == 0)
        return nullptr;
    if (index >= count)
        xmlNodeConsistencyFailure(format("index (%u) beyond bounds (%u)", unsigned(index), unsigned(count)));
    xmlNodePtr child = item_->children;
    for (size_t i = 0; i < index; ++i)
        child = child->next;
    return nodeWithPrimitive(child);
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::previousSibling() const
{
    return kind_ == HNMSPCXMLNamespaceKind ? nullptr : nodeWithPrimitive(item_->prev);
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::nextSibling() const
{
    return kind_ == HNMSPCXMLNamespaceKind ? nullptr : nodeWithPrimitive(item_->next);
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::previousNode() const
{
    if (kind_ == HNMSPCXMLNamespaceKind || kind_ == HNMSPCXMLAttributeKind)
        return nullptr;
    if (xmlNodePtr previous = item_->prev) {
        while (previous->last && hasChildList(previous->type))
            previous = previous->last;
        return nodeWithPrimitive(previous);
    }
    if (item_->parent && item_->parent->type != XML_DOCUMENT_NODE)
        return nodeWithPrimitive(item_->parent);
    return nullptr;
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::nextNode() const
{
    if (kind_ == HNMSPCXMLNamespaceKind || kind_ == HNMSPCXMLAttributeKind)
        return nullptr;
    if (hasChildList(kind_) && item_->children)
        return nodeWithPrimitive(item_->children);
    for (xmlNodePtr node = item_; node; node = node->parent) {
        if (node->next)
            return nodeWithPrimitive(node->next);
        if (node->parent && node->parent->type == XML_DOCUMENT_NODE)
            break;
    }
    return nullptr;
}

void HNMSPCXMLNode::detach()
{
    if (kind_ == HNMSPCXMLNamespaceKind) {
        if (!namespaceOwner_)
            return;
        auto element = nodeWithPrimitive(namespaceOwner_);
        static_cast<HNMSPCXMLElement*>(element.get())->removeNamespace(Ref<HNMSPCXMLNode>(this));
        return;
    }
    if (kind_ == HNMSPCXMLDocumentKind)
        return;
    unlinkItem(item_);
}

std::string HNMSPCXMLNode::XPath() const
{
    auto step = [](xmlNodePtr node) {
        std::string name = str(node->name);
        if (!node->parent && !node->doc)
            return name;
        int position = 1;
        for (xmlNodePtr sibling = node->prev; sibling; sibling = sibling->prev)
            if (xmlStrEqual(sibling->name, node->name))
                ++position;
        return format("/%s[%i]", name.c_str(), position);
    };
    auto path = [&](xmlNodePtr node) {
        std::string text;
        for (; node && node->type != XML_DOCUMENT_NODE; node = node->parent)
            text = step(node) + text;
        return text;
    };
    if (kind_ == HNMSPCXMLNamespaceKind)
        return namespaceOwner_ ? path(namespaceOwner_) + "/namespace::" + name() : "namespace::" + name();
    if (kind_ == HNMSPCXMLAttributeKind)
        return item_->parent ? path(item_->parent) + "/@" + name() : "@" + name();
    return path(item_);
}

std::string HNMSPCXMLNode::localName() const
{
    return kind_ == HNMSPCXMLNamespaceKind ? name() : localNameForName(name());
}

std::string HNMSPCXMLNode::prefix() const
{
    return kind_ == HNMSPCXMLNamespaceKind ? std::string() : prefixForName(name());
}

std::string HNMSPCXMLNode::localNameForName(std::string_view name)
{
    size_t colon = name.find(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

std::string HNMSPCXMLNode::prefixForName(std::string_view name)
{
    size_t colon = name.find(':');
    return std::string(colon == std::string_view::npos ? std::string_view() : name.substr(0, colon));
}

std::optional<std::string> HNMSPCXMLNode::URI() const
{
    if (kind_ == HNMSPCXMLElementKind && item_->ns)
        return str(item_->ns->href);
    if (kind_ == HNMSPCXMLAttributeKind && asAttr(item_)->ns)
        return str(asAttr(item_)->ns->href);
    return std::nullopt;
}

void HNMSPCXMLNode::setURI(std::optional<std::string_view> URI)
{
    if (kind_ == HNMSPCXMLElementKind) {
        auto* element = static_cast<HNMSPCXMLElement*>(this);
        if (Ref<HNMSPCXMLNode> own = element->namespaceForPrefix(""))
            element->removeNamespace(own);
        item_->ns = nullptr;
        if (URI)
            element->addNamespace(namespaceWithName("", *URI));
    } else if (kind_ == HNMSPCXMLAttributeKind) {
        xmlAttrPtr attribute = asAttr(item_);
        bool free = !attribute->parent;
        if (free && attribute->ns)
            xmlFreeNs(attribute->ns);
        attribute->ns = nullptr;
        if (!URI)
            return;
        std::string href(*URI);
        if (free) {
            attribute->ns = xmlNewNs(nullptr, xs(href), nullptr);
        } else {
            // Relinking declares a prefixed namespace where none is in scope.
            xmlNodePtr element = attribute->parent;
            xmlUnlinkNode(item_);
            attribute->ns = xmlNewNs(nullptr, xs(href), nullptr);
            linkAttribute(element, attribute);
        }
    }
}

// Serialisation -----------------------------------------------------------------

std::string HNMSPCXMLNode::XMLStringWithOptions(unsigned options) const
{
    if (kind_ == HNMSPCXMLNamespaceKind) {
        xmlNsPtr ns = asNamespace(item_);
        xmlChar* href = xmlEncodeSpecialChars(nullptr, ns->href ? ns->href : xs(std::string()));
        std::string text = ns->prefix ? "xmlns:" + str(ns->prefix) : std::string("xmlns");
        text += "=\"" + str(href) + "\"";
        xmlFree(href);
        return text;
    }
    int saveOptions = 0;
    if (!(options & HNMSPCXMLNodeCompactEmptyElement))
        saveOptions |= XML_SAVE_NO_EMPTY;
    if (options & HNMSPCXMLNodePrettyPrint)
        saveOptions |= XML_SAVE_FORMAT;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    // A document is written in its own encoding, with its declaration.
    xmlSaveCtxtPtr context =
        xmlSaveToBuffer(buffer, kind_ == HNMSPCXMLDocumentKind ? nullptr : "UTF-8", saveOptions);
    if (context) {
        if (kind_ == HNMSPCXMLDocumentKind)
            xmlSaveDoc(context, reinterpret_cast<xmlDocPtr>(item_));
        else
            xmlSaveTree(context, item_);
        xmlSaveClose(context);
    }
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return MSPCTrimWhitespace(text);
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::copy() const
{
    return nodeWithPrimitive(XMLNodeCopy());
}

_xmlNode* HNMSPCXMLNode::XMLNodeCopy() const
{
    switch (kind_) {
    case HNMSPCXMLNamespaceKind:
        return reinterpret_cast<xmlNodePtr>(xmlCopyNamespace(asNamespace(item_)));
    case HNMSPCXMLDocumentKind:
        return reinterpret_cast<xmlNodePtr>(xmlCopyDoc(reinterpret_cast<xmlDocPtr>(item_), 1));
    case HNMSPCXMLAttributeKind: {
        xmlAttrPtr copy = xmlCopyProp(nullptr, asAttr(item_));
        if (copy && asAttr(item_)->ns)
            copy->ns = xmlNewNs(nullptr, asAttr(item_)->ns->href, asAttr(item_)->ns->prefix);
        return reinterpret_cast<xmlNodePtr>(copy);
    }
    case HNMSPCXMLDTDKind:
        return reinterpret_cast<xmlNodePtr>(xmlCopyDtd(reinterpret_cast<xmlDtdPtr>(item_)));
    default: {
        // Copied within the document so that namespaces in scope are
        // resolved, then taken out as a parentless, self-contained tree.
        xmlNodePtr copy = xmlDocCopyNode(item_, nullptr, 1);
        if (copy && copy->type == XML_ELEMENT_NODE)
            xmlReconciliateNs(nullptr, copy);
        return copy;
    }
    }
}

Ref<HNMSPCXMLNode> HNMSPCXMLNode::setAttributeWithName(std::string_view name,
                                                       std::optional<std::string_view> stringValue)
{
    if (kind_ != HNMSPCXMLElementKind)
        xmlNodeConsistencyFailure("Sent message setAttributeWithName:stringValue: to an object which is not MSPCXMLElement.");
    auto* element = static_cast<HNMSPCXMLElement*>(this);
    Ref<HNMSPCXMLNode> attribute = element->attributeForName(name);
    if (!attribute) {
        attribute = attributeWithName(name, std::nullopt);
        if (!attribute)
            return nullptr;
        element->addAttribute(attribute);
    }
    if (stringValue)
        attribute->setStringValue(*stringValue);
    return attribute;
}

// XPath -------------------------------------------------------------------------

std::optional<std::vector<Ref<HNMSPCXMLNode>>> HNMSPCXMLNode::nodesForXPath(std::string_view xpath,
                                                                            Error* error) const
{
    if (kind_ != HNMSPCXMLDocumentKind && !isChildKind(kind_))
        return std::nullopt;
    setUp();
    xmlDocPtr document = kind_ == HNMSPCXMLDocumentKind ? reinterpret_cast<xmlDocPtr>(item_) : item_->doc;
    xmlDocPtr temporary = nullptr;
    if (!document) {
        // A detached tree is queried inside a temporary document whose root
        // is the tree's top; the tree is taken out again afterwards.
        temporary = xmlNewDoc(xs(std::string("1.0")));
        if (!temporary)
            return std::nullopt;
        xmlNodePtr top = item_;
        while (top->parent)
            top = top->parent;
        linkChild(reinterpret_cast<xmlNodePtr>(temporary), top, nullptr);
        document = temporary;
    }
    std::optional<std::vector<Ref<HNMSPCXMLNode>>> result;
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    if (context) {
        context->node = item_;
        if (xmlNodePtr root = xmlDocGetRootElement(document))
            for (xmlNsPtr ns = root->nsDef; ns; ns = ns->next)
                if (ns->prefix)
                    xmlXPathRegisterNs(context, ns->prefix, ns->href);
        std::string expression(xpath);
        clearRecordedError();
        xmlXPathObjectPtr object = xmlXPathEvalExpression(xs(expression), context);
        if (!object) {
            if (error)
                *error = lastError().value_or(Error(MSPCXMLErrorDomain, 0, "XPath evaluation failed"));
        } else {
            if (error)
                *error = Error();
            result.emplace();
            if (object->type == XPATH_NODESET && object->nodesetval)
                for (int i = 0; i < object->nodesetval->nodeNr; ++i)
                    // Namespace nodes of a result are the evaluator's own
                    // copies, freed with it: they are left out.
                    if (object->nodesetval->nodeTab[i]->type != XML_NAMESPACE_DECL)
                        result->push_back(nodeWithPrimitive(object->nodesetval->nodeTab[i]));
            xmlXPathFreeObject(object);
        }
        xmlXPathFreeContext(context);
    }
    if (temporary) {
        xmlNodePtr top = temporary->children;
        top->parent = nullptr;
        top->prev = top->next = nullptr;
        temporary->children = temporary->last = nullptr;
        xmlSetTreeDoc(top, nullptr);
        xmlFreeDoc(temporary);
    }
    return result;
}

std::optional<Error> HNMSPCXMLNode::lastError()
{
    int code = 0;
    std::string message;
    if (!recordedError(&code, &message))
        return std::nullopt;
    return Error(MSPCXMLErrorDomain, code, MSPCTrimWhitespace(message));
}

// Path queries --------------------------------------------------------------------

namespace {

std::string describe(const Ref<HNMSPCXMLNode>& node) { return node ? node->XMLString() : std::string("(null)"); }

int64_t intFromNode(const Ref<HNMSPCXMLNode>& node)
{
    std::string text = node->stringValue().value_or("");
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        xmlNodeConsistencyFailure("Failed to get int value from XML node: " + describe(node));
    return value;
}

double floatFromNode(const Ref<HNMSPCXMLNode>& node)
{
    std::string text = node->stringValue().value_or("");
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        xmlNodeConsistencyFailure("Failed to get float value from XML node: " + describe(node));
    return value;
}

bool boolFromNode(const Ref<HNMSPCXMLNode>& node)
{
    std::string text = MSPCTrimWhitespace(node->stringValue().value_or(""));
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (text == "true" || text == "yes")
        return true;
    if (text == "false" || text == "no")
        return false;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        xmlNodeConsistencyFailure("Failed to get boolean value from XML node: " + describe(node));
    return value != 0;
}

std::string describeConstants(const ValueDictionary& constants)
{
    std::string text = "{";
    for (const auto& [key, value] : constants) {
        if (text.size() > 1)
            text += ", ";
        text += key + " = " + (value.isString() ? value.stringValue() : std::string("..."));
    }
    return text + "}";
}

} // namespace

ValueArray HNMSPCXMLNode::objectsForXQuery(std::string_view xquery, Error* error)
{
    ValueArray objects;
    if (auto nodes = nodesForXPath(xquery, error))
        for (auto& node : *nodes)
            objects.emplace_back(Ref<Object>(node));
    return objects;
}

ValueArray HNMSPCXMLNode::objectsForXQuery(std::string_view xquery, const ValueDictionary&, Error* error)
{
    return objectsForXQuery(xquery, error);
}

Value HNMSPCXMLNode::singleObjectForXQuery(std::string_view xquery, Error* error)
{
    ValueArray objects = objectsForXQuery(xquery, nullptr);
    if (error)
        *error = Error();
    if (objects.empty()) {
        if (error)
            *error = Error(kZKMSPXQueryErrorDomain, kZKMSPXQueryNoNodeError);
        return {};
    }
    if (objects.size() > 1 && error)
        *error = Error(kZKMSPXQueryErrorDomain, kZKMSPXQueryMultipleNodesError);
    return objects.back();
}

Value HNMSPCXMLNode::singleObjectForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error)
{
    ValueArray objects = objectsForXQuery(xquery, nullptr);
    if (objects.size() > 1) {
        std::string receiver = kind_ == HNMSPCXMLElementKind ? " sent to element '" + name() + "'" : std::string();
        xmlNodeConsistencyFailure("Multiple elements found for xquery '" + std::string(xquery) + "' with constants " +
                           describeConstants(constants) + receiver + ".");
    }
    return objects.empty() ? Value() : objects.front();
}

#define ZK_SINGLE_NODE(...) xqObjectAs<HNMSPCXMLNode>(singleObjectForXQuery(__VA_ARGS__))

std::optional<std::string> HNMSPCXMLNode::stringValueForXQuery(std::string_view xquery, Error* error)
{
    auto node = ZK_SINGLE_NODE(xquery, error);
    return node ? node->stringValue() : std::nullopt;
}

std::optional<std::string> HNMSPCXMLNode::stringValueForXQuery(std::string_view xquery,
                                                               const ValueDictionary& constants, Error* error)
{
    auto node = ZK_SINGLE_NODE(xquery, constants, error);
    return node ? node->stringValue() : std::nullopt;
}

int64_t HNMSPCXMLNode::intValueForXQuery(std::string_view xquery, Error* error)
{
    auto node = ZK_SINGLE_NODE(xquery, error);
    return node ? intFromNode(node) : 0;
}

int64_t HNMSPCXMLNode::intValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error)
{
    auto node = ZK_SINGLE_NODE(xquery, constants, error);
    return node ? intFromNode(node) : 0;
}

double HNMSPCXMLNode::floatValueForXQuery(std::string_view xquery, Error* error)
{
    auto node = ZK_SINGLE_NODE(xquery, error);
    return node ? floatFromNode(node) : 0.0;
}

double HNMSPCXMLNode::floatValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error)
{
    auto node = ZK_SINGLE_NODE(xquery, constants, error);
    return node ? floatFromNode(node) : 0.0;
}

bool HNMSPCXMLNode::boolValueForXQuery(std::string_view xquery, Error* error)
{
    auto node = ZK_SINGLE_NODE(xquery, error);
    return node ? boolFromNode(node) : false;
}

bool HNMSPCXMLNode::boolValueForXQuery(std::string_view xquery, const ValueDictionary& constants, Error* error)
{
    auto node = ZK_SINGLE_NODE(xquery, constants, error);
    return node ? boolFromNode(node) : false;
}

#undef ZK_SINGLE_NODE

} // namespace zk
