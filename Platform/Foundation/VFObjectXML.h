#pragma once
// The typed readers and writers of one child element or one attribute that
// every plan XML element uses, and the typed dictionary form in which
// property lists are embedded in plan XML.
//
// Element readers walk forward: they look only at the next child element
// (passing over text and comments) and take it only when its name is the
// expected one. Anything else is left for the next reader, so an element out
// of place hides the elements after it until the enclosing element closes.
//
// Readers given a non-empty key store the value read on the receiver by
// key-value coding and answer the value stored, read back; with an empty key
// (or no receiver) they only answer the value.
//
// Booleans: an element reads as true when its text is empty, "true" or "1";
// an attribute when it is exactly "true" or "1". Writers express false by
// writing nothing.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/VFXMLElement.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VFObject;
class VFXMLCursor;
class VFXMLDocument;

// Moves past text and comment nodes; answers the next child element without
// taking it, or null when the current element has no further element child.
Ref<VFXMLElement> SkipToNextChildElement(VFXMLCursor& cursor);

// The element boolean rule: empty, "true" or "1".
bool VFXMLBoolFromElementText(std::string_view text);
// The attribute boolean rule: exactly "true" or "1".
bool VFXMLBoolFromAttributeText(const std::optional<std::string>& text);
// Leading decimal digits (with an optional sign) held in 32 bits; 0 when
// there are none. Values beyond 32 bits are clamped, never wrapped.
int32_t VFXMLIntValue(std::string_view text);
// The leading decimal number of the text; 0 when there is none.
double VFXMLDoubleValue(std::string_view text);

// --- Element readers

std::optional<std::string> readStringStoringWithKey(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                                    std::string_view elementName);
// False (nothing taken) when the next element has another name.
bool readBool(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor, std::string_view elementName);
// Empty text gives nullopt (the element is taken).
std::optional<int32_t> readIntegerNumber(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                         std::string_view elementName);
std::optional<float> readFloatNumber(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                     std::string_view elementName);
std::optional<double> readDoubleNumber(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                       std::string_view elementName);
// An instant in XML date-time text; empty text gives nullopt and, with a
// key, clears it. Text that does not parse is logged ("Unable to parse date
// string '...'"), taken, and gives nullopt with nothing stored.
std::optional<SystemDate> readNSDateStoringWithKey(VFObject* receiver, std::string_view key, VFXMLCursor& fromCursor,
                                                   std::string_view elementName);

// --- Element writers: each reads the value under the key from the receiver,
// appends at most one element to the document's top element and answers
// the value read.

// Only a non-empty string is written.
Value writeString(const VFObject& receiver, std::string_view key, VFXMLDocument& document,
                  std::string_view elementName);
// Always written: Base64 of the data, empty for no data.
Value writeData(const VFObject& receiver, std::string_view key, VFXMLDocument& document, std::string_view elementName);
// "true", only for a true value.
bool writeBool(const VFObject& receiver, std::string_view key, VFXMLDocument& document, std::string_view elementName);
// Only a value other than null and 0; answers null when there is no value.
Value writeOptionalIntegerNumber(const VFObject& receiver, std::string_view key, VFXMLDocument& document,
                                 std::string_view elementName);
// Always written; 0 for no value.
Value writeRequiredIntegerNumber(const VFObject& receiver, std::string_view key, VFXMLDocument& document,
                                 std::string_view elementName);

// --- Attributes of the cursor's or the document's current element

bool readBoolFromCursor(const VFXMLCursor& cursor, std::string_view attributeName);
// With a key, the attribute's text itself is stored (the property converts
// it) and the stored value's boolean is answered; an absent attribute stores
// nothing and answers false.
bool readBoolFromCursorAttributeName(VFObject* receiver, std::string_view key, const VFXMLCursor& cursor,
                                     std::string_view attributeName);
// 0 when absent.
float readFloatFromCursor(const VFXMLCursor& cursor, std::string_view attributeName);
// "true" for true; nothing for false.
void writeBoolValue(bool value, VFXMLDocument& toDocument, std::string_view attributeName);
void writeFloatValue(float value, VFXMLDocument& toDocument, std::string_view attributeName);
void writeDoubleValue(double value, VFXMLDocument& toDocument, std::string_view attributeName);

// --- Typed dictionary form: pairs of a "key" element and one value element
// ("bool", "integer", "real", "string", "date", "dict", "array", "data")
// inside whatever element is open. Integers are written in 32 bits, reals
// in single precision widened to double. Values of no XML form (objects,
// null) are logged as not reached and left out, leaving a lone "key" that
// the reader drops. Dates read back as date values.

bool writeContentsXML(const ValueDictionary& dictionary, VFXMLDocument& document);
bool writeContentsXML(const ValueDictionary& dictionary, VFXMLDocument& document,
                      const std::vector<std::string>& forKeys);
// Reads pairs from the cursor's position; a later pair of the same key
// replaces the earlier value. Stops at the first value element that no kind
// accepts (its pairs and the rest are passed over when the caller closes).
bool readContentsXML(ValueDictionary& dictionary, VFXMLCursor& cursor);
// Reads the value element `forElement`, which is the cursor's next child
// element; a null value (element not taken) when no kind accepts it.
Value readValueXML(VFXMLCursor& cursor, const Ref<VFXMLElement>& forElement);

} // namespace zk
