#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"

#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "Platform/Foundation/Unicode.h"

#include <libxml/tree.h>
#include <libxml/dict.h>
#include <libxml/xmlsave.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace zk {

namespace {

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

bool isXmlCharacter(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

} // namespace

bool mspeIsNamed(MSPENode node, std::string_view name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name &&
           name == reinterpret_cast<const char*>(node->name);
}

MSPENode mspeChild(MSPENode parent, std::string_view name)
{
    if (!parent)
        return nullptr;
    for (MSPENode child = parent->children; child; child = child->next)
        if (mspeIsNamed(child, name))
            return child;
    return nullptr;
}

std::vector<MSPENode> mspeChildren(MSPENode parent, std::string_view name)
{
    std::vector<MSPENode> found;
    if (!parent)
        return found;
    for (MSPENode child = parent->children; child; child = child->next)
        if (mspeIsNamed(child, name))
            found.push_back(child);
    return found;
}

bool mspeHasChild(MSPENode parent, std::string_view name) { return mspeChild(parent, name) != nullptr; }

std::string mspeText(MSPENode node)
{
    if (!node)
        return {};
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::optional<std::string> mspeChildText(MSPENode parent, std::string_view name)
{
    MSPENode child = mspeChild(parent, name);
    if (!child)
        return std::nullopt;
    return mspeText(child);
}

std::optional<std::string> mspeAttribute(MSPENode node, std::string_view name)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return std::nullopt;
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        if (!attribute->name || name != reinterpret_cast<const char*>(attribute->name))
            continue;
        xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    }
    return std::nullopt;
}

double mspeNumber(std::string_view text)
{
    std::string copy(text.substr(0, 64));
    char* end = nullptr;
    double value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() ? 0.0 : value;
}

std::optional<double> mspeChildNumber(MSPENode parent, std::string_view name)
{
    std::optional<std::string> text = mspeChildText(parent, name);
    if (!text)
        return std::nullopt;
    return mspeNumber(*text);
}

std::string mspeXmlText(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (isXmlCharacter(byte))
                clean += char(byte);
            ++i;
            continue;
        }
        size_t start = i;
        char32_t c = decodeUTF8(text, i);
        if (i == start)
            ++i;
        if (c == 0xFFFD && !(text.substr(start, 3) == "\xEF\xBF\xBD"))
            appendUTF8(clean, 0xFFFD);
        else if (isXmlCharacter(c))
            appendUTF8(clean, c);
    }
    return clean;
}

std::string mspeLineText(std::string_view text)
{
    std::string clean = mspeXmlText(text);
    std::string lines;
    lines.reserve(clean.size());
    for (char c : clean)
        if (c != '\n')
            lines += c;
    return lines;
}

std::string mspeMspdiDate(double seconds)
{
    static thread_local std::unordered_map<double, std::string> texts;
    auto found = texts.find(seconds);
    if (found != texts.end())
        return found->second;
    if (texts.size() > 100000)
        texts.clear();
    std::string text = HNMSPIDateTimeUtilities::mppToMspdiDateTime(SystemDate(seconds));
    texts.emplace(seconds, text);
    return text;
}

MSPEOwnedNodes::~MSPEOwnedNodes()
{
    for (MSPENode node : nodes)
        if (node && !node->parent)
            xmlFreeNode(node);
}

MSPEWriter::MSPEWriter()
{
    document_ = xmlNewDoc(xml("1.0"));
    if (!document_)
        throw std::bad_alloc();
    // Element names are shared through the document's dictionary rather
    // than copied into every node.
    document_->dict = xmlDictCreate();
    MSPENode project = xmlNewDocNode(document_, nullptr, xml("Project"), nullptr);
    xmlDocSetRootElement(document_, project);
    namespace_ = xmlNewNs(project, xml(kMSProjectNamespace), nullptr);
    xmlSetNs(project, namespace_);
}

MSPEWriter::~MSPEWriter() { xmlFreeDoc(document_); }

MSPENode MSPEWriter::root() const { return xmlDocGetRootElement(document_); }

MSPENode MSPEWriter::make(std::string_view name)
{
    std::string copy(name);
    MSPENode node = xmlNewDocNode(document_, namespace_, xml(copy.c_str()), nullptr);
    if (!node)
        throw std::bad_alloc();
    return node;
}

MSPENode MSPEWriter::add(MSPENode parent, std::string_view name)
{
    MSPENode node = make(name);
    xmlAddChild(parent, node);
    return node;
}

MSPENode MSPEWriter::add(MSPENode parent, std::string_view name, std::string_view text)
{
    MSPENode node = add(parent, name);
    std::string clean = mspeXmlText(text);
    // The text node is made from the raw text: libxml2 escapes it on output.
    xmlAddChild(node, xmlNewDocTextLen(document_, xml(clean.c_str()), int(clean.size())));
    return node;
}

void MSPEWriter::append(MSPENode parent, MSPENode child) { xmlAddChild(parent, child); }

MSPENode MSPEWriter::addFirst(MSPENode parent, std::string_view name, std::string_view text)
{
    MSPENode child = make(name);
    std::string clean = mspeXmlText(text);
    xmlAddChild(child, xmlNewDocTextLen(document_, xml(clean.c_str()), int(clean.size())));
    for (MSPENode first = parent->children; first; first = first->next)
        if (first->type == XML_ELEMENT_NODE) {
            xmlAddPrevSibling(first, child);
            return child;
        }
    xmlAddChild(parent, child);
    return child;
}

MSPENode MSPEWriter::copy(MSPENode node)
{
    MSPENode copied = xmlDocCopyNode(node, document_, 1);
    if (!copied)
        throw std::bad_alloc();
    return copied;
}

void MSPEWriter::comment(MSPENode parent, std::string_view text)
{
    std::string clean = mspeXmlText(text);
    // "--" cannot stand inside a comment.
    for (size_t at = clean.find("--"); at != std::string::npos; at = clean.find("--", at))
        clean.replace(at, 2, "- ");
    xmlAddChild(parent, xmlNewDocComment(document_, xml(clean.c_str())));
}

std::string MSPEWriter::serialize() const
{
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(document_, &bytes, &size, "UTF-8", 1);
    if (!bytes)
        throw std::bad_alloc();
    std::string text(reinterpret_cast<const char*>(bytes), size_t(size));
    xmlFree(bytes);
    return text;
}

} // namespace zk
