#pragma once
// An XML document: written by pushing and popping elements, or read from
// data through libxml2.
//
// Reading is safe by default: no network, no DTD loading, no entity
// expansion. A document that refers to an entity other than the five
// predefined ones (and character references) is refused, as is one larger
// than VFXMLDocument::maximumDataSize or nested deeper than libxml2's limit.
//
// What is written reads back unchanged: numbers are written in their
// shortest round-trip form, texts are escaped, and the whitespace policy
// (VFXMLWhitespaceBehavior) decides where indentation may go. Texts that XML
// 1.0 cannot hold (control characters other than tab and line breaks,
// invalid UTF-8) are written as U+FFFD.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/VFXMLElement.h"
#include "Platform/Foundation/VFXMLWhitespaceBehavior.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VFXMLCursor;

inline constexpr const char* VFXMLErrorDomain = "VFXMLErrorDomain";
enum VFXMLErrorCode : long {
    VFXMLParseError = 1,        // not well-formed, or refused for safety
    VFXMLDocumentTooLargeError = 2,
};

class VFXMLDocument : public RefCounted {
public:
    static constexpr size_t maximumDataSize = 256u * 1024 * 1024;

    // An empty document for writing, with its root element open as the top
    // element. A non-empty namespace URL becomes the root's "xmlns". Only
    // UTF-8 is written, so there is no encoding to choose; the error is
    // filled when the root name is not an XML name (the document then has
    // no root element).
    VFXMLDocument(std::string_view rootElementName, std::string_view namespaceURL = {},
                  VFXMLWhitespaceBehavior whitespaceBehavior = {}, Error* error = nullptr);

    // Reads a document; null with the reason (line and libxml2's message)
    // when the data is not a well-formed document or is refused.
    static Ref<VFXMLDocument> withData(const Data& data, Error* error,
                                       VFXMLWhitespaceBehavior whitespaceBehavior = {});
    static Ref<VFXMLDocument> withString(std::string_view xml, Error* error,
                                         VFXMLWhitespaceBehavior whitespaceBehavior = {});

    const Ref<VFXMLElement>& rootElement() const { return root_; }
    // The line of the document type declaration of a read document; 0 when
    // it declares none. Its subset is never applied; readers of formats that
    // have no document type refuse such a document.
    int documentTypeLine() const { return documentTypeLine_; }
    const VFXMLWhitespaceBehavior& whitespaceBehavior() const { return whitespaceBehavior_; }

    // Writing. The top element is the innermost pushed element, the root
    // when none is pushed.
    const Ref<VFXMLElement>& topElement() const;
    // Appends a child element to the top element and makes it the top.
    Ref<VFXMLElement> pushElement(std::string_view name);
    // Makes the parent of the top element the top; the root stays.
    void popElement();
    // Appends text to the top element.
    void appendString(std::string_view text);
    // Appends a child element holding a number (single, double precision) in
    // its shortest round-trip text; the top element stays.
    Ref<VFXMLElement> appendElement(std::string_view name, float containingReal);
    Ref<VFXMLElement> appendElementContainingDouble(std::string_view name, double containingDouble);
    // Appends a child element holding a text; the top element stays.
    Ref<VFXMLElement> appendElement(std::string_view name, std::string_view containingString);
    Ref<VFXMLElement> appendElementContainingInteger(std::string_view name, int32_t containingInteger);
    // The date's XML date-time text (SystemDateXML.h).
    Ref<VFXMLElement> appendElementContainingDate(std::string_view name, SystemDate containingDate);
    // Appends an empty child element; the top element stays.
    Ref<VFXMLElement> appendElement(std::string_view name);

    // Attributes of the top element; a name already present is replaced.
    void setAttribute(std::string_view name, std::string_view string);
    void setAttribute(std::string_view name, int32_t integer);
    void setAttribute(std::string_view name, float real);
    void setAttributeDouble(std::string_view name, double value);

    // Values the writers attach to the document for each other's use; a
    // null value removes the key.
    Value userObjectForKey(std::string_view key) const;
    void setUserObject(const Value& object, std::string_view forKey);

    // The document's text: an XML declaration (UTF-8) and the root element.
    std::string xmlString() const;
    Data xmlData() const;

    // A cursor standing in the root element.
    VFXMLCursor cursor();

private:
    VFXMLDocument() = default;

    Ref<VFXMLElement> root_;
    int documentTypeLine_ = 0;
    std::vector<Ref<VFXMLElement>> elementStack_;
    VFXMLWhitespaceBehavior whitespaceBehavior_;
    ValueDictionary userObjects_;
};

// Number texts shared by the writers: the shortest text that reads back to
// the same number; without exponent for magnitudes from 1e-6 below 1e21 and
// for zero; "nan", "inf" and "-inf" for the values that are not finite.
std::string VFXMLStringFromFloat(float value);
std::string VFXMLStringFromDouble(double value);
// Whether a name is an XML name (letters, digits, "_", "-", ".", ":", and
// any non-ASCII character; not starting with a digit, "-" or ".").
bool VFXMLIsValidName(std::string_view name);

} // namespace zk
