#pragma once
// Property lists over Value: the XML form ("plist" element with dict, array,
// string, integer, real, true, false, date and data) and the binary form
// ("bplist00": objects, offset table, trailer).
//
// Writing is deterministic: dictionary keys come out sorted (ValueDictionary
// keeps them sorted), equal scalars are shared in the order they are first
// met, containers are never shared, so the same value always gives the same
// bytes. Reals are written as 8-byte doubles.
//
// Reading is strict and bounded: bad offsets, cycles, nesting deeper than
// propertyListMaximumDepth, counts larger than the data, unsupported object
// kinds and trailing bytes are reported as errors in
// PropertyListErrorDomain, never as a crash or an allocation the data does
// not justify.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <optional>

namespace zk {

enum class PropertyListFormat { XML, Binary };

inline constexpr const char* PropertyListErrorDomain = "PropertyListErrorDomain";
enum PropertyListErrorCode : long {
    PropertyListReadCorruptError = 1,   // the data is not a well-formed property list
    PropertyListReadUnsupportedError = 2, // well-formed, but holds a kind we do not read
    PropertyListWriteInvalidError = 3,  // the value holds something a property list cannot
};

// Deepest nesting of arrays and dictionaries that readers accept.
inline constexpr int propertyListMaximumDepth = 512;

// The encoded value, or empty data when the value cannot be written (a null
// value or an object reference anywhere inside, or for the XML form a text
// that XML cannot carry).
Data propertyListData(const Value& value, PropertyListFormat format);
// The same, with the reason for a failure.
std::optional<Data> propertyListData(const Value& value, PropertyListFormat format, Error* error);

// Reads either form; the form found is stored in *formatOut when given.
std::optional<Value> propertyListFromData(const Data& data, Error* error, PropertyListFormat* formatOut = nullptr);

// The single forms, used by the two above.
std::optional<Data> xmlPropertyListData(const Value& value, Error* error);
std::optional<Data> binaryPropertyListData(const Value& value, Error* error);
std::optional<Value> propertyListFromXMLData(const Data& data, Error* error);
std::optional<Value> propertyListFromBinaryData(const Data& data, Error* error);

} // namespace zk
