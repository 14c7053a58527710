#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLNodeTree.h"

#include <libxml/xmlerror.h>

#include <map>
#include <set>
#include <vector>

namespace zk::xmlnode {

namespace {

struct RecordedError {
    bool set = false;
    int code = 0;
    std::string message;
};

thread_local RecordedError lastRecordedError;

void recordError(void*, xmlError* error)
{
    if (!error) {
        lastRecordedError = {};
        return;
    }
    lastRecordedError = {true, error->code, error->message ? std::string(error->message) : std::string()};
}

void silentGenericError(void*, const char*, ...) {}

void collectNamespaceUses(xmlNodePtr node, std::set<xmlNsPtr>& declared, std::vector<xmlNodePtr>& elements)
{
    if (node->type != XML_ELEMENT_NODE)
        return;
    for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
        declared.insert(ns);
    elements.push_back(node);
    for (xmlNodePtr child = node->children; child; child = child->next)
        collectNamespaceUses(child, declared, elements);
}

// Makes an unlinked element subtree refer only to declarations inside it:
// a namespace declared by a former ancestor is declared anew on the root.
void makeNamespacesSelfContained(xmlNodePtr root)
{
    std::set<xmlNsPtr> declared;
    std::vector<xmlNodePtr> elements;
    collectNamespaceUses(root, declared, elements);
    std::map<xmlNsPtr, xmlNsPtr> replacements;
    auto replacement = [&](xmlNsPtr ns) -> xmlNsPtr {
        if (!ns || declared.count(ns))
            return ns;
        auto found = replacements.find(ns);
        if (found != replacements.end())
            return found->second;
        xmlNsPtr copy = nullptr;
        for (xmlNsPtr own = root->nsDef; own; own = own->next)
            if (xmlStrEqual(own->prefix, ns->prefix))
                copy = xmlStrEqual(own->href, ns->href) ? own : nullptr;
        if (!copy)
            copy = xmlNewNs(root, ns->href, ns->prefix);
        replacements[ns] = copy;
        return copy;
    };
    for (xmlNodePtr element : elements) {
        element->ns = replacement(element->ns);
        for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
            attribute->ns = replacement(attribute->ns);
    }
}

void collectWrapped(xmlNodePtr node, std::vector<xmlNodePtr>& items, std::vector<std::pair<xmlNodePtr, xmlNsPtr>>& spaces)
{
    if (node->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            if (attribute->_private)
                items.push_back(reinterpret_cast<xmlNodePtr>(attribute));
        for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
            if (ns->_private)
                spaces.emplace_back(node, ns);
    }
    if (node->type == XML_ATTRIBUTE_NODE)
        return;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->_private)
            items.push_back(child);
        else
            collectWrapped(child, items, spaces);
    }
}

} // namespace

void setUp()
{
    thread_local bool done = false;
    if (done)
        return;
    done = true;
    xmlSetGenericErrorFunc(nullptr, silentGenericError);
    xmlSetStructuredErrorFunc(nullptr, recordError);
}

bool recordedError(int* code, std::string* message)
{
    if (!lastRecordedError.set)
        return false;
    *code = lastRecordedError.code;
    *message = lastRecordedError.message;
    return true;
}

void clearRecordedError()
{
    lastRecordedError = {};
}

bool isChildKind(int type)
{
    return type == XML_ELEMENT_NODE || type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE ||
           type == XML_PI_NODE || type == XML_COMMENT_NODE;
}

void unlinkItem(xmlNodePtr item)
{
    if (!item->parent && !item->prev && !item->next)
        return;
    if (item->type == XML_ATTRIBUTE_NODE) {
        auto* attribute = reinterpret_cast<xmlAttrPtr>(item);
        xmlUnlinkNode(item);
        // A free attribute owns its namespace: a private copy.
        if (attribute->ns)
            attribute->ns = xmlNewNs(nullptr, attribute->ns->href, attribute->ns->prefix);
        xmlSetTreeDoc(item, nullptr);
        return;
    }
    xmlUnlinkNode(item);
    if (item->type == XML_ELEMENT_NODE)
        makeNamespacesSelfContained(item);
    xmlSetTreeDoc(item, nullptr);
}

void destroyItem(xmlNodePtr item)
{
    std::vector<xmlNodePtr> items;
    std::vector<std::pair<xmlNodePtr, xmlNsPtr>> spaces;
    collectWrapped(item, items, spaces);
    for (xmlNodePtr wrapped : items)
        unlinkItem(wrapped);
    // Wrapped declarations live on as free declarations of their wrappers;
    // nothing that is destroyed here refers to them afterwards.
    for (auto& [owner, ns] : spaces) {
        xmlNsPtr* link = &owner->nsDef;
        while (*link && *link != ns)
            link = &(*link)->next;
        if (*link)
            *link = ns->next;
        ns->next = nullptr;
        detachNamespaceWrapper(ns);
    }
    switch (item->type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        xmlFreeDoc(reinterpret_cast<xmlDocPtr>(item));
        break;
    case XML_ATTRIBUTE_NODE: {
        auto* attribute = reinterpret_cast<xmlAttrPtr>(item);
        xmlNsPtr ns = attribute->ns;
        xmlFreeProp(attribute);
        if (ns)
            xmlFreeNs(ns);
        break;
    }
    case XML_DTD_NODE:
        xmlFreeDtd(reinterpret_cast<xmlDtdPtr>(item));
        break;
    default:
        xmlFreeNode(item);
        break;
    }
}

void removeItem(xmlNodePtr item)
{
    unlinkItem(item);
    if (!item->_private)
        destroyItem(item);
}

void linkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr next)
{
    child->parent = parent;
    child->next = next;
    child->prev = next ? next->prev : parent->last;
    if (child->prev)
        child->prev->next = child;
    else
        parent->children = child;
    if (next)
        next->prev = child;
    else
        parent->last = child;
    xmlSetTreeDoc(child, parent->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(parent) : parent->doc);
}

void linkAttribute(xmlNodePtr element, xmlAttrPtr attribute)
{
    xmlNsPtr own = attribute->ns;
    if (own) {
        // Use a declaration in scope with the same URI, else declare one.
        xmlNsPtr inScope = xmlSearchNsByHref(element->doc, element, own->href);
        if (!inScope || !inScope->prefix) {
            std::string prefix = own->prefix ? str(own->prefix) : std::string("ns");
            for (int n = 1; xmlSearchNs(element->doc, element, xs(prefix)); ++n)
                prefix = "ns" + std::to_string(n);
            inScope = xmlNewNs(element, own->href, xs(prefix));
        }
        attribute->ns = inScope;
        xmlFreeNs(own);
    }
    attribute->parent = element;
    attribute->next = nullptr;
    attribute->prev = nullptr;
    if (!element->properties) {
        element->properties = attribute;
    } else {
        xmlAttrPtr last = element->properties;
        while (last->next)
            last = last->next;
        last->next = attribute;
        attribute->prev = last;
    }
    xmlSetTreeDoc(reinterpret_cast<xmlNodePtr>(attribute), element->doc);
}

void forgetNamespace(xmlNodePtr root, xmlNsPtr ns)
{
    if (root->type != XML_ELEMENT_NODE)
        return;
    if (root->ns == ns)
        root->ns = nullptr;
    for (xmlAttrPtr attribute = root->properties; attribute; attribute = attribute->next)
        if (attribute->ns == ns)
            attribute->ns = nullptr;
    for (xmlNodePtr child = root->children; child; child = child->next)
        forgetNamespace(child, ns);
}

void setAttributeValue(xmlAttrPtr attribute, const std::string* value)
{
    if (attribute->children)
        xmlFreeNodeList(attribute->children);
    attribute->children = attribute->last = nullptr;
    if (!value)
        return;
    xmlNodePtr text = xmlNewDocText(attribute->doc, xs(*value));
    if (!text)
        return;
    text->parent = reinterpret_cast<xmlNodePtr>(attribute);
    attribute->children = attribute->last = text;
}

} // namespace zk::xmlnode
