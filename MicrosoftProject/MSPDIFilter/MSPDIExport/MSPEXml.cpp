#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"

#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIDateTimeUtilities.h"
#include "Platform/Foundation/Unicode.h"

#include <libxml/tree.h>
#include <libxml/dict.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <array>
#include <cstdint>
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
    // Most elements of a plan hold one text: read it in place.
    if (MSPENode only = node->children; only && !only->next && only->type == XML_TEXT_NODE)
        return only->content ? reinterpret_cast<const char*>(only->content) : "";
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

namespace {

// Whether the text is plain ASCII that XML 1.0 carries as it stands, so
// that it needs no cleaning.
bool isPlainXmlText(std::string_view text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D))
            return false;
    }
    return true;
}

} // namespace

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
    // Element names are short: terminated on the stack, not on the heap.
    char shortName[64];
    std::string longName;
    const char* terminated = shortName;
    if (name.size() < sizeof shortName) {
        std::memcpy(shortName, name.data(), name.size());
        shortName[name.size()] = 0;
    } else {
        longName.assign(name);
        terminated = longName.c_str();
    }
    MSPENode node = xmlNewDocNode(document_, namespace_, xml(terminated), nullptr);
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
    // The text node is made from the raw text: it is escaped on output.
    if (isPlainXmlText(text)) {
        xmlAddChild(node, xmlNewDocTextLen(document_, reinterpret_cast<const xmlChar*>(text.data()), int(text.size())));
        return node;
    }
    std::string clean = mspeXmlText(text);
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

namespace {

// The document as libxml2 writes it pretty printed in UTF-8, built straight
// into one string: elements whose children are elements and comments are
// indented two blanks a level, one child a line; an element with text is
// written on one line; an element without children is closed at once. Only
// elements, texts, comments and namespace declarations are written; a
// document holding anything else is left to libxml2.
class MSPDIText {
public:
    explicit MSPDIText(std::string& out) : out_(out) {}

    bool document(xmlDoc* doc)
    {
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        for (xmlNode* node = doc->children; node; node = node->next) {
            if (!write(node, 0, true))
                return false;
            out_ += '\n';
        }
        return true;
    }

private:
    void name(const xmlNode* node)
    {
        if (node->ns && node->ns->prefix) {
            out_ += reinterpret_cast<const char*>(node->ns->prefix);
            out_ += ':';
        }
        // Names come from the document's dictionary, one copy per name:
        // their lengths are kept by address.
        const xmlChar* text = node->name;
        Name& kept = names_[(reinterpret_cast<uintptr_t>(text) >> 4) % names_.size()];
        if (kept.text != text)
            kept = {text, std::strlen(reinterpret_cast<const char*>(text))};
        out_.append(reinterpret_cast<const char*>(text), kept.length);
    }

    void escapedText(const xmlChar* text)
    {
        if (!text)
            return;
        const char* start = reinterpret_cast<const char*>(text);
        const char* run = start;
        const char* c = start;
        for (; *c; ++c) {
            const char* entity = nullptr;
            switch (*c) {
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '&': entity = "&amp;"; break;
            case '\r': entity = "&#13;"; break;
            default: continue;
            }
            out_.append(run, size_t(c - run));
            out_ += entity;
            run = c + 1;
        }
        out_.append(run, size_t(c - run));
    }

    void indent(int level) { out_.append(size_t(2 * std::min(level, 60)), ' '); }

    bool write(xmlNode* node, int level, bool format)
    {
        switch (node->type) {
        case XML_TEXT_NODE:
            // A text marked to be written unescaped is left to libxml2.
            if (node->name && std::strcmp(reinterpret_cast<const char*>(node->name), "textnoenc") == 0)
                return false;
            escapedText(node->content);
            return true;
        case XML_COMMENT_NODE:
            out_ += "<!--";
            if (node->content)
                out_ += reinterpret_cast<const char*>(node->content);
            out_ += "-->";
            return true;
        case XML_ELEMENT_NODE:
            break;
        default:
            return false;
        }
        if (node->properties)
            return false;
        out_ += '<';
        name(node);
        for (xmlNs* ns = node->nsDef; ns; ns = ns->next) {
            out_ += " xmlns";
            if (ns->prefix) {
                out_ += ':';
                out_ += reinterpret_cast<const char*>(ns->prefix);
            }
            // libxml2 writes the name as it stands, in other quotes when it
            // holds one.
            if (ns->href && std::strchr(reinterpret_cast<const char*>(ns->href), '"'))
                return false;
            out_ += "=\"";
            if (ns->href)
                out_ += reinterpret_cast<const char*>(ns->href);
            out_ += '"';
        }
        if (!node->children) {
            out_ += "/>";
            return true;
        }
        out_ += '>';
        // A text among the children turns the indentation off below here.
        bool indented = format;
        for (xmlNode* child = node->children; child && indented; child = child->next)
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
                child->type == XML_ENTITY_REF_NODE)
                indented = false;
        if (indented)
            out_ += '\n';
        for (xmlNode* child = node->children; child; child = child->next) {
            if (indented)
                indent(level + 1);
            if (!write(child, level + 1, indented))
                return false;
            if (indented)
                out_ += '\n';
        }
        if (indented)
            indent(level);
        out_ += "</";
        name(node);
        out_ += '>';
        return true;
    }

    struct Name {
        const xmlChar* text = nullptr;
        size_t length = 0;
    };
    std::array<Name, 256> names_{};
    std::string& out_;
};

} // namespace

std::string MSPEWriter::serialize() const
{
    std::string text;
    if (MSPDIText(text).document(document_))
        return text;
    return serializeWithLibxml();
}

std::string MSPEWriter::serializeWithLibxml() const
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
