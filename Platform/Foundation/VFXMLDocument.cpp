#include "Platform/Foundation/VFXMLDocument.h"

#include "Platform/Foundation/VFCharacterSet.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFXMLCursor.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <mutex>

namespace zk {

// ---------------------------------------------------------------- whitespace

void VFXMLWhitespaceBehavior::setBehavior(VFXMLWhitespaceBehaviorType behavior, std::string_view forElementName)
{
    behaviors_[std::string(forElementName)] = behavior;
}

VFXMLWhitespaceBehaviorType VFXMLWhitespaceBehavior::behaviorForElementName(std::string_view elementName) const
{
    auto it = behaviors_.find(elementName);
    return it == behaviors_.end() ? defaultBehavior_ : it->second;
}

// ---------------------------------------------------------------- numbers

namespace {

template <class T>
std::string shortestText(T value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[400];
    T magnitude = std::fabs(value);
    bool plain = magnitude == 0 || (magnitude >= T(1e-6) && magnitude < T(1e21));
    auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                        : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string VFXMLStringFromFloat(float value) { return shortestText(value); }
std::string VFXMLStringFromDouble(double value) { return shortestText(value); }

bool VFXMLIsValidName(std::string_view name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = name[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

namespace {

// Appends text with the characters XML 1.0 cannot hold replaced by U+FFFD.
// In attribute values, quotes and the whitespace that attribute-value
// normalisation would turn into blanks are written as references.
void appendEscaped(std::string& out, std::string_view text, bool attribute)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = text[i];
        if (b < 0x80) {
            ++i;
            switch (b) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '\r': out += "&#13;"; continue;
            case '"':
                out += attribute ? "&quot;" : "\"";
                continue;
            case '\t':
                out += attribute ? "&#9;" : "\t";
                continue;
            case '\n':
                out += attribute ? "&#10;" : "\n";
                continue;
            default:
                if (b < 0x20)
                    appendUTF8(out, 0xFFFD);
                else
                    out += char(b);
                continue;
            }
        }
        char32_t c = decodeUTF8(text, i);
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF)
            c = 0xFFFD;
        appendUTF8(out, c);
    }
}

// "--" may not stand inside a comment, nor "-" at its end; a blank keeps
// them apart.
void appendComment(std::string& out, std::string_view text)
{
    out += "<!--";
    std::string body;
    appendEscaped(body, text, false);
    std::string safe;
    for (char c : body) {
        if (c == '-' && !safe.empty() && safe.back() == '-')
            safe += ' ';
        safe += c;
    }
    if (!safe.empty() && safe.back() == '-')
        safe += ' ';
    out += safe;
    out += "-->";
}

void writeElement(std::string& out, const VFXMLElement& e, const VFXMLWhitespaceBehavior& behavior, int depth)
{
    out += '<';
    out += e.name();
    for (const auto& [name, value] : e.attributes()) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value, true);
        out += '"';
    }
    const auto& children = e.children();
    if (children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    bool elementsOnly = true;
    for (const VFXMLChild& c : children)
        elementsOnly = elementsOnly && !c.isText();
    // Indentation is whitespace-only text among elements, which the reader
    // drops only where whitespace is ignored.
    bool indent = elementsOnly && behavior.behaviorForElementName(e.name()) == VFXMLIgnoreWhitespace;
    for (const VFXMLChild& c : children) {
        if (indent) {
            out += '\n';
            out.append(size_t(depth + 1) * 2, ' ');
        }
        if (c.isElement())
            writeElement(out, *c.element(), behavior, depth + 1);
        else if (c.isComment())
            appendComment(out, c.text());
        else
            appendEscaped(out, c.text(), false);
    }
    if (indent) {
        out += '\n';
        out.append(size_t(depth) * 2, ' ');
    }
    out += "</";
    out += e.name();
    out += '>';
}

} // namespace

VFXMLDocument::VFXMLDocument(std::string_view rootElementName, std::string_view namespaceURL,
                             VFXMLWhitespaceBehavior whitespaceBehavior, Error* error)
    : whitespaceBehavior_(std::move(whitespaceBehavior))
{
    if (!VFXMLIsValidName(rootElementName)) {
        fail(error, VFXMLErrorDomain, VFXMLParseError,
             "\"" + std::string(rootElementName) + "\" is not a valid XML element name.");
        return;
    }
    root_ = make<VFXMLElement>(std::string(rootElementName));
    if (!namespaceURL.empty())
        root_->setAttribute("xmlns", namespaceURL);
}

const Ref<VFXMLElement>& VFXMLDocument::topElement() const
{
    return elementStack_.empty() ? root_ : elementStack_.back();
}

Ref<VFXMLElement> VFXMLDocument::pushElement(std::string_view name)
{
    Ref<VFXMLElement> e = make<VFXMLElement>(std::string(name));
    if (topElement())
        topElement()->appendChild(e);
    elementStack_.push_back(e);
    return e;
}

void VFXMLDocument::popElement()
{
    if (!elementStack_.empty())
        elementStack_.pop_back();
}

void VFXMLDocument::appendString(std::string_view text)
{
    if (topElement())
        topElement()->appendString(text);
}

Ref<VFXMLElement> VFXMLDocument::appendElement(std::string_view name, std::string_view containingString)
{
    Ref<VFXMLElement> e = make<VFXMLElement>(std::string(name));
    e->appendString(containingString);
    if (topElement())
        topElement()->appendChild(e);
    return e;
}

Ref<VFXMLElement> VFXMLDocument::appendElement(std::string_view name, float containingReal)
{
    return appendElement(name, std::string_view(VFXMLStringFromFloat(containingReal)));
}

Ref<VFXMLElement> VFXMLDocument::appendElementContainingDouble(std::string_view name, double containingDouble)
{
    return appendElement(name, std::string_view(VFXMLStringFromDouble(containingDouble)));
}

Ref<VFXMLElement> VFXMLDocument::appendElementContainingInteger(std::string_view name, int32_t containingInteger)
{
    return appendElement(name, std::string_view(std::to_string(containingInteger)));
}

Ref<VFXMLElement> VFXMLDocument::appendElementContainingDate(std::string_view name, SystemDate containingDate)
{
    return appendElement(name, std::string_view(zk::xmlString(containingDate)));
}

Ref<VFXMLElement> VFXMLDocument::appendElement(std::string_view name)
{
    return appendElement(name, std::string_view());
}

void VFXMLDocument::setAttribute(std::string_view name, std::string_view string)
{
    if (topElement())
        topElement()->setAttribute(name, string);
}

void VFXMLDocument::setAttribute(std::string_view name, int32_t integer)
{
    if (topElement())
        topElement()->setAttribute(name, integer);
}

void VFXMLDocument::setAttribute(std::string_view name, float real)
{
    if (topElement())
        topElement()->setAttribute(name, real);
}

void VFXMLDocument::setAttributeDouble(std::string_view name, double value)
{
    setAttribute(name, std::string_view(VFXMLStringFromDouble(value)));
}

Value VFXMLDocument::userObjectForKey(std::string_view key) const
{
    auto it = userObjects_.find(key);
    return it == userObjects_.end() ? Value() : it->second;
}

void VFXMLDocument::setUserObject(const Value& object, std::string_view forKey)
{
    if (object.isNull()) {
        auto it = userObjects_.find(forKey);
        if (it != userObjects_.end())
            userObjects_.erase(it);
        return;
    }
    userObjects_[std::string(forKey)] = object;
}

std::string VFXMLDocument::xmlString() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (root_)
        writeElement(out, *root_, whitespaceBehavior_, 0);
    out += '\n';
    return out;
}

Data VFXMLDocument::xmlData() const
{
    std::string s = xmlString();
    return Data(s.begin(), s.end());
}

VFXMLCursor VFXMLDocument::cursor() { return VFXMLCursor(Ref<VFXMLDocument>(this)); }

// ---------------------------------------------------------------- reading

namespace {

struct Refused {
    std::string message;
};

// External entities and DTDs are never loaded, whatever libxml2 would do.
xmlParserInputPtr refuseEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }

void appendTextOf(std::string& out, const xmlNode* n)
{
    if (n->content)
        out += reinterpret_cast<const char*>(n->content);
}

// `element` is the element holding the reference (entity references carry
// no line of their own).
[[noreturn]] void refuseEntityReference(const xmlNode* element, const xmlNode* reference)
{
    throw Refused{"line " + std::to_string(xmlGetLineNo(element)) + ": the entity reference \"&" +
                  std::string(reinterpret_cast<const char*>(reference->name)) + ";\" is not allowed."};
}

bool isXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isWhitespaceOnly(const std::string& s)
{
    for (char c : s)
        if (!isXMLSpace(c))
            return false;
    return true;
}

Ref<VFXMLElement> convertElement(const xmlNode* node, const VFXMLWhitespaceBehavior& behavior)
{
    Ref<VFXMLElement> e = make<VFXMLElement>(std::string(reinterpret_cast<const char*>(node->name)));
    // Namespace declarations come back as the attributes they were written as.
    for (const xmlNs* ns = node->nsDef; ns; ns = ns->next) {
        std::string name = ns->prefix ? "xmlns:" + std::string(reinterpret_cast<const char*>(ns->prefix)) : "xmlns";
        e->setAttribute(name, ns->href ? reinterpret_cast<const char*>(ns->href) : "");
    }
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        std::string value;
        for (const xmlNode* t = a->children; t; t = t->next) {
            if (t->type == XML_TEXT_NODE)
                appendTextOf(value, t);
            else if (t->type == XML_ENTITY_REF_NODE)
                refuseEntityReference(node, t);
        }
        e->setAttribute(reinterpret_cast<const char*>(a->name), std::string_view(value));
    }

    // Texts are gathered between elements (comments and processing
    // instructions do not split them), then whitespace-only texts among
    // elements are dropped where whitespace is ignored.
    std::vector<VFXMLChild> children;
    std::string text;
    bool hasText = false, hasElements = false;
    auto flushText = [&] {
        if (hasText && !text.empty())
            children.emplace_back(std::move(text));
        text.clear();
        hasText = false;
    };
    for (const xmlNode* c = node->children; c; c = c->next) {
        switch (c->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            appendTextOf(text, c);
            hasText = true;
            break;
        case XML_ELEMENT_NODE:
            flushText();
            children.emplace_back(convertElement(c, behavior));
            hasElements = true;
            break;
        case XML_ENTITY_REF_NODE:
            refuseEntityReference(node, c);
        default:
            break;
        }
    }
    flushText();
    bool dropBlanks = hasElements && behavior.behaviorForElementName(e->name()) == VFXMLIgnoreWhitespace;
    for (VFXMLChild& c : children) {
        if (c.isElement())
            e->appendChild(c.element());
        else if (!(dropBlanks && isWhitespaceOnly(c.text())))
            e->appendString(c.text());
    }
    return e;
}

void initializeLibXML()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

Ref<VFXMLDocument> VFXMLDocument::withString(std::string_view xml, Error* error,
                                             VFXMLWhitespaceBehavior whitespaceBehavior)
{
    if (xml.size() > maximumDataSize || xml.size() > size_t(INT_MAX)) {
        fail(error, VFXMLErrorDomain, VFXMLDocumentTooLargeError,
             "The XML document is larger than " + std::to_string(maximumDataSize) + " bytes.");
        return nullptr;
    }
    initializeLibXML();
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        fail(error, VFXMLErrorDomain, VFXMLParseError, "The XML parser could not be created.");
        return nullptr;
    }
    context->sax->resolveEntity = refuseEntity;
    // No XML_PARSE_NOENT (entities stay references, which we refuse), no
    // XML_PARSE_DTDLOAD or DTDATTR (the external subset is never read), no
    // XML_PARSE_HUGE (libxml2 keeps its limits on depth and text sizes).
    int options = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
    xmlDocPtr doc = xmlCtxtReadMemory(context, xml.data(), int(xml.size()), nullptr, nullptr, options);
    if (!doc || !context->wellFormed) {
        std::string message = "The XML document is not well-formed.";
        if (const xmlError* e = xmlCtxtGetLastError(context); e && e->message) {
            message = "line " + std::to_string(e->line) + ": " + e->message;
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
        }
        if (doc)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(context);
        fail(error, VFXMLErrorDomain, VFXMLParseError, message);
        return nullptr;
    }
    Ref<VFXMLDocument> document(new VFXMLDocument());
    document->whitespaceBehavior_ = std::move(whitespaceBehavior);
    bool ok = true;
    try {
        if (const xmlNode* root = xmlDocGetRootElement(doc))
            document->root_ = convertElement(root, document->whitespaceBehavior_);
    } catch (const Refused& r) {
        fail(error, VFXMLErrorDomain, VFXMLParseError, r.message);
        ok = false;
    }
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    if (!ok)
        return nullptr;
    if (!document->root_) {
        fail(error, VFXMLErrorDomain, VFXMLParseError, "The XML document has no root element.");
        return nullptr;
    }
    return document;
}

Ref<VFXMLDocument> VFXMLDocument::withData(const Data& data, Error* error, VFXMLWhitespaceBehavior whitespaceBehavior)
{
    return withString(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error,
                      std::move(whitespaceBehavior));
}

} // namespace zk
