#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLNodeTree.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <libxml/parser.h>

#include <regex.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zk {

using namespace xmlnode;

namespace {

bool refersToEntities(xmlNodePtr node)
{
    for (; node; node = node->next) {
        if (node->type == XML_ENTITY_REF_NODE || node->type == XML_ENTITY_DECL)
            return true;
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                if (refersToEntities(attribute->children))
                    return true;
            if (refersToEntities(node->children))
                return true;
        }
    }
    return false;
}

bool readFile(const std::string& path, std::string& bytes, Error* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fail(error, "NSCocoaErrorDomain", 260, "The file \"" + path + "\" could not be read.");
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0 || size_t(size) > VFXMLDocument::maximumDataSize)
        return fail(error, MSPCXMLErrorDomain, MSPCXMLNotParsableError, "The file \"" + path + "\" is too large.");
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

Ref<HNMSPCXMLDocument> HNMSPCXMLDocument::withRootElement(const Ref<HNMSPCXMLElement>& root)
{
    setUp();
    xmlDocPtr document = xmlNewDoc(xs(std::string("1.0")));
    if (!document)
        return nullptr;
    Ref<HNMSPCXMLDocument> result = nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(document));
    if (root)
        result->setRootElement(root);
    return result;
}

Ref<HNMSPCXMLDocument> HNMSPCXMLDocument::withData(const Data& data, unsigned, Error* error)
{
    setUp();
    if (data.empty()) {
        fail(error, MSPCXMLErrorDomain, MSPCXMLNoDataError, {});
        return nullptr;
    }
    // No network, no DTD loading, no entity substitution; libxml2 keeps its
    // limits on depth and sizes. No dictionary, so that items can move
    // between documents. Blank text between elements is not kept.
    xmlDocPtr document = nullptr;
    if (data.size() <= size_t(INT_MAX))
        document = xmlReadMemory(reinterpret_cast<const char*>(data.data()), int(data.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NODICT);
    if (document && refersToEntities(document->children)) {
        xmlFreeDoc(document);
        document = nullptr;
    }
    if (!document) {
        fail(error, MSPCXMLErrorDomain, MSPCXMLNotParsableError, {});
        return nullptr;
    }
    return nodeWithPrimitive(reinterpret_cast<xmlNodePtr>(document));
}

Ref<HNMSPCXMLDocument> HNMSPCXMLDocument::withXMLString(std::string_view xml, unsigned options, Error* error)
{
    return withData(Data(xml.begin(), xml.end()), options, error);
}

Ref<HNMSPCXMLDocument> HNMSPCXMLDocument::withContentsOfURL(const std::string& path, unsigned options, Error* error)
{
    std::string bytes;
    if (!readFile(path, bytes, nullptr))
        bytes.clear();
    return withXMLString(bytes, options, error);
}

Ref<HNMSPCXMLDocument> HNMSPCXMLDocument::withContentsOfURL(const std::string& path, unsigned options,
                                                            std::optional<std::string>* xmlns, Error* error)
{
    std::string bytes;
    if (!readFile(path, bytes, error))
        return nullptr;
    return withXMLString(stringByCuttingDefaultNamespace(bytes, xmlns), options, error);
}

std::string HNMSPCXMLDocument::stringByCuttingDefaultNamespace(std::string_view text, std::optional<std::string>* xmlns)
{
    if (xmlns)
        xmlns->reset();
    size_t first = text.find('>');
    size_t second = first == std::string_view::npos ? first : text.find('>', first + 1);
    std::string head(second == std::string_view::npos ? text : text.substr(0, second + 1));

    static const char* pattern = ".*(xmlns[[:space:]]*=[[:space:]]*\"([^\"]*)\").*";
    regex_t expression;
    if (int code = regcomp(&expression, pattern, REG_EXTENDED); code != 0) {
        char reason[256];
        regerror(code, &expression, reason, sizeof reason);
        throw std::logic_error(std::string("Failed to compile reqular expression '") + pattern + "': " + reason);
    }
    regmatch_t groups[3];
    bool found = regexec(&expression, head.c_str(), 3, groups, 0) == 0 && groups[1].rm_so >= 0;
    regfree(&expression);
    if (!found)
        return std::string(text);
    if (xmlns)
        *xmlns = head.substr(size_t(groups[2].rm_so), size_t(groups[2].rm_eo - groups[2].rm_so));
    std::string result(text);
    result.erase(size_t(groups[1].rm_so), size_t(groups[1].rm_eo - groups[1].rm_so));
    return result;
}

Ref<HNMSPCXMLDocument> HNMSPCXMLDocument::nodeWithPrimitive(_xmlNode* item)
{
    if (!item || item->type != XML_DOCUMENT_NODE)
        return nullptr;
    return Ref<HNMSPCXMLDocument>(static_cast<HNMSPCXMLDocument*>(HNMSPCXMLNode::nodeWithPrimitive(item).get()));
}

void HNMSPCXMLDocument::setVersion(std::optional<std::string_view> version)
{
    xmlDocPtr document = xmlDoc();
    xmlFree(const_cast<xmlChar*>(document->version));
    document->version = version ? xmlStrdup(xs(std::string(*version))) : nullptr;
}

void HNMSPCXMLDocument::setCharacterEncoding(std::optional<std::string_view> encoding)
{
    xmlDocPtr document = xmlDoc();
    xmlFree(const_cast<xmlChar*>(document->encoding));
    document->encoding = encoding ? xmlStrdup(xs(std::string(*encoding))) : nullptr;
}

void HNMSPCXMLDocument::setStandalone(bool standalone)
{
    xmlDoc()->standalone = standalone ? 1 : 0;
}

void HNMSPCXMLDocument::setRootElement(const Ref<HNMSPCXMLElement>& root)
{
    if (!root)
        return;
    xmlNodePtr element = root->XMLNode();
    unlinkItem(element);
    xmlNodePtr former = xmlDocGetRootElement(xmlDoc());
    xmlNodePtr next = former ? former->next : nullptr;
    if (former)
        removeItem(former);
    linkChild(item_, element, next);
}

Ref<HNMSPCXMLElement> HNMSPCXMLDocument::rootElement() const
{
    xmlNodePtr root = xmlDocGetRootElement(xmlDoc());
    return Ref<HNMSPCXMLElement>(static_cast<HNMSPCXMLElement*>(HNMSPCXMLNode::nodeWithPrimitive(root).get()));
}

Data HNMSPCXMLDocument::XMLDataWithOptions(unsigned options) const
{
    std::string text = XMLStringWithOptions(options);
    return Data(text.begin(), text.end());
}

} // namespace zk
