#include "Platform/Foundation/VFXMLDocument.h"

#include "Platform/Foundation/VFCharacterSet.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/VFXMLCursor.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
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

// External entities and DTDs are never loaded, whatever libxml2 would do.
xmlParserInputPtr refuseEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }

std::string_view textOf(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

std::string entityRefusal(int line, std::string_view name)
{
    return "line " + std::to_string(line) + ": the entity reference \"&" + std::string(name) + ";\" is not allowed.";
}

bool isXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isWhitespaceOnly(const std::string& s)
{
    for (char c : s)
        if (!isXMLSpace(c))
            return false;
    return true;
}

// The character reference at text[i] ("&#38;", "&#x26;"); its code point,
// with i moved past the ";", or nothing when it is not one.
std::optional<char32_t> characterReference(std::string_view text, size_t& i)
{
    size_t j = i + 2;
    const bool hex = j < text.size() && text[j] == 'x';
    j += hex ? 1 : 0;
    uint32_t value = 0;
    const size_t digits = j;
    for (; j < text.size() && text[j] != ';'; ++j) {
        const char c = text[j];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || value > 0x10FFFF)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + uint32_t(digit);
    }
    if (j == digits || j == text.size())
        return std::nullopt;
    i = j + 1;
    return char32_t(value);
}

// The elements of a document, made from libxml2's SAX2 events as the
// parser reads, so that no libxml2 tree is built only to be converted and
// freed.
//
// Attribute values come as libxml2 passes them while entities are not
// substituted: an "&" the document wrote as a reference arrives as "&#38;",
// and a reference to a declared entity stays "&name;", which is refused.
// Texts are gathered between elements (comments and processing
// instructions do not split them); when an element ends, whitespace-only
// texts among its elements are dropped where whitespace is ignored.
//
// Events of the parses libxml2 runs on entity contents come with a context
// of their own and are passed over: the reference itself is refused.
class TreeBuilder {
public:
    TreeBuilder(xmlParserCtxtPtr context, const VFXMLWhitespaceBehavior& behavior)
        : context_(context), behavior_(behavior)
    {
    }

    Ref<VFXMLElement> takeRoot() { return std::move(root_); }
    // The line of the document type declaration; 0 when there is none.
    int documentTypeLine() const { return documentTypeLine_; }
    // The first entity reference met, in document order.
    const std::optional<std::string>& refusal() const { return refusal_; }

    static void install(xmlSAXHandler& sax)
    {
        sax.startElementNs = startElementNs;
        sax.endElementNs = endElementNs;
        sax.characters = characters;
        sax.ignorableWhitespace = characters;
        sax.reference = reference;
        // Comments and processing instructions are passed over, through
        // handlers that do nothing: without a handler libxml2 would not
        // gather their text, and its messages about them would change.
        sax.comment = [](void*, const xmlChar*) {};
        sax.processingInstruction = [](void*, const xmlChar*, const xmlChar*) {};
        sax.startElement = nullptr;
        sax.endElement = nullptr;
        sax.internalSubset = internalSubset;
    }

private:
    struct Frame {
        Ref<VFXMLElement> element;
        std::vector<VFXMLChild> children;
        bool hasElements = false;
        // Whether the element drops whitespace-only texts among its
        // elements; looked up when first needed.
        std::optional<bool> ignoresBlanks;
        int line = 0;
    };

    bool ignoresBlanks(Frame& frame) const
    {
        if (!frame.ignoresBlanks)
            frame.ignoresBlanks =
                behavior_.behaviorForElementName(frame.element->name()) == VFXMLIgnoreWhitespace;
        return *frame.ignoresBlanks;
    }

    static TreeBuilder* of(void* context)
    {
        auto* parser = static_cast<xmlParserCtxtPtr>(context);
        auto* builder = static_cast<TreeBuilder*>(parser->_private);
        return builder && builder->context_ == parser ? builder : nullptr;
    }

    static void startElementNs(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount,
                               int defaultedCount, const xmlChar** attributes)
    {
        // Defaults that a DTD declares come last; like the DTD itself, they
        // are not applied.
        if (TreeBuilder* builder = of(context))
            builder->startElement(localname, prefix, uri, namespaceCount, namespaces,
                                  attributeCount - defaultedCount, attributes);
    }

    // Noted, then handed to libxml2's own handler, which records the
    // declaration on its scratch document (never applied to ours).
    static void internalSubset(void* context, const xmlChar* name, const xmlChar* externalId,
                               const xmlChar* systemId)
    {
        if (TreeBuilder* builder = of(context); builder && builder->documentTypeLine_ == 0)
            builder->documentTypeLine_ = std::max(builder->currentLine(), 1);
        xmlSAX2InternalSubset(context, name, externalId, systemId);
    }

    static void endElementNs(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        if (TreeBuilder* builder = of(context))
            builder->endElement();
    }

    static void characters(void* context, const xmlChar* text, int length)
    {
        TreeBuilder* builder = of(context);
        if (builder && builder->depth_ > 0 && length > 0)
            builder->text_.append(reinterpret_cast<const char*>(text), size_t(length));
    }

    static void reference(void* context, const xmlChar* name)
    {
        TreeBuilder* builder = of(context);
        if (builder && builder->depth_ > 0)
            builder->refuse(builder->stack_[builder->depth_ - 1].line, textOf(name));
    }

    void refuse(int line, std::string_view name)
    {
        if (!refusal_)
            refusal_ = entityRefusal(line, name);
    }

    int currentLine() const { return context_->input ? context_->input->line : 0; }

    // Names are local names, except that a name whose prefix has no
    // namespace keeps its qualified form (in `spelled`).
    static std::string_view nameOf(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                                   std::string& spelled)
    {
        if (!prefix || uri)
            return textOf(localname);
        spelled.assign(textOf(prefix)).append(":").append(textOf(localname));
        return spelled;
    }

    void startElement(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                      const xmlChar** namespaces, int attributeCount, const xmlChar** attributes)
    {
        std::string spelled;
        Ref<VFXMLElement> element = make<VFXMLElement>(std::string(nameOf(localname, prefix, uri, spelled)));
        const int line = currentLine();
        element->setLine(line);
        element->reserveAttributes(size_t(namespaceCount) + size_t(attributeCount));
        // Namespace declarations come back as the attributes they were
        // written as.
        for (int i = 0; i < namespaceCount; ++i) {
            const xmlChar* nsPrefix = namespaces[2 * i];
            const xmlChar* href = namespaces[2 * i + 1];
            element->setAttribute(nsPrefix ? "xmlns:" + std::string(textOf(nsPrefix)) : std::string("xmlns"),
                                  textOf(href));
        }
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** a = attributes + 5 * i;
            const std::string_view value(reinterpret_cast<const char*>(a[3]), size_t(a[4] - a[3]));
            const std::string_view name = nameOf(a[0], a[1], a[2], spelled);
            if (value.find('&') == std::string_view::npos)
                element->setAttribute(name, value);
            else
                element->setAttribute(name, std::string_view(decodedAttributeValue(value, line)));
        }

        if (depth_ == 0) {
            if (!root_)
                root_ = element;
        } else {
            flushText();
            Frame& parent = stack_[depth_ - 1];
            parent.children.emplace_back(element);
            parent.hasElements = true;
        }
        if (depth_ == stack_.size())
            stack_.emplace_back();
        Frame& frame = stack_[depth_++];
        frame.element = std::move(element);
        frame.children.clear();
        frame.hasElements = false;
        frame.ignoresBlanks.reset();
        frame.line = line;
    }

    void endElement()
    {
        if (depth_ == 0)
            return;
        flushText();
        Frame& frame = stack_[--depth_];
        VFXMLElement& element = *frame.element;
        const bool dropBlanks = frame.hasElements && frame.children.size() > 1 && ignoresBlanks(frame);
        element.reserveChildren(frame.children.size());
        for (VFXMLChild& child : frame.children) {
            if (child.isElement())
                element.appendChild(child.element());
            else if (!(dropBlanks && isWhitespaceOnly(child.text())))
                element.appendString(child.text());
        }
        frame.children.clear();
        frame.element = nullptr;
    }

    void flushText()
    {
        if (text_.empty())
            return;
        // A blank after an element child would be dropped when the element
        // ends: the indentation of most documents is not kept even that long.
        Frame& frame = stack_[depth_ - 1];
        if (!(frame.hasElements && isWhitespaceOnly(text_) && ignoresBlanks(frame)))
            frame.children.emplace_back(std::move(text_));
        text_.clear();
    }

    // The value with its character references decoded; a reference to an
    // entity is refused and left out.
    std::string decodedAttributeValue(std::string_view value, int line)
    {
        std::string out;
        out.reserve(value.size());
        size_t i = 0;
        while (i < value.size()) {
            if (value[i] != '&') {
                out += value[i++];
                continue;
            }
            if (i + 1 < value.size() && value[i + 1] == '#') {
                if (std::optional<char32_t> c = characterReference(value, i)) {
                    appendUTF8(out, *c);
                    continue;
                }
                out += value[i++];
                continue;
            }
            const size_t end = value.find(';', i);
            if (end == std::string_view::npos) {
                out += value[i++];
                continue;
            }
            refuse(line, value.substr(i + 1, end - i - 1));
            i = end + 1;
        }
        return out;
    }

    xmlParserCtxtPtr context_;
    const VFXMLWhitespaceBehavior& behavior_;
    Ref<VFXMLElement> root_;
    // Frames of the open elements; those past depth_ are kept for the
    // room their child lists have grown.
    std::vector<Frame> stack_;
    size_t depth_ = 0;
    std::string text_;
    std::optional<std::string> refusal_;
    int documentTypeLine_ = 0;
};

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
             "The XML document is too large: it is larger than " + std::to_string(maximumDataSize) + " bytes.");
        return nullptr;
    }
    initializeLibXML();
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(xml.data(), int(xml.size()));
    if (!context) {
        fail(error, VFXMLErrorDomain, VFXMLParseError, "The XML parser could not be created.");
        return nullptr;
    }
    // No XML_PARSE_NOENT (entities stay references, which we refuse), no
    // XML_PARSE_DTDLOAD or DTDATTR (the external subset is never read), no
    // XML_PARSE_HUGE (libxml2 keeps its limits on depth and text sizes).
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                   XML_PARSE_BIG_LINES);
    // The document-level events (the document, its DTD and entity
    // declarations) keep libxml2's own handlers, which need the context as
    // their user data; the element events build our tree.
    context->sax->resolveEntity = refuseEntity;
    Ref<VFXMLDocument> document(new VFXMLDocument());
    document->whitespaceBehavior_ = std::move(whitespaceBehavior);
    TreeBuilder builder(context, document->whitespaceBehavior_);
    TreeBuilder::install(*context->sax);
    context->_private = &builder;

    xmlParseDocument(context);
    const bool wellFormed = context->wellFormed;
    std::string message = "The XML document is not well-formed.";
    if (!wellFormed) {
        if (const xmlError* e = xmlCtxtGetLastError(context); e && e->message) {
            message = "line " + std::to_string(e->line) + ": " + e->message;
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
        }
    }
    if (context->myDoc)
        xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
    context->_private = nullptr;
    xmlFreeParserCtxt(context);

    if (!wellFormed) {
        fail(error, VFXMLErrorDomain, VFXMLParseError, message);
        return nullptr;
    }
    if (builder.refusal()) {
        fail(error, VFXMLErrorDomain, VFXMLParseError, *builder.refusal());
        return nullptr;
    }
    document->root_ = builder.takeRoot();
    document->documentTypeLine_ = builder.documentTypeLine();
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
