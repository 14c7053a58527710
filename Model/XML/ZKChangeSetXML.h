#pragma once
// The XML of change sets and of their differences, as the change log keeps
// them. Object identifiers are written as an engine prefix ("t" tasks, "r"
// resources, "m" the scenario's settings) followed by the decimal number.
//
// Attribute values carry a "type": "string", "real" (every number; read back
// as a double), "date", "textdata" (note text as Base64 RTF), "dict"
// (OpenStep property-list text) or "" (no value).
//
// Writers append to a document being built; the caller has pushed the
// change set's element and pops it. Readers take a cursor inside the
// element; they answer false and fill the error when a value that must be
// read (an identifier, a position) is missing or malformed.

#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

struct ZKChangeSetXML {
    static void writeContentsXML(const VDChangeSet& changeSet, VFXMLDocument& xml, std::string_view idPrefix);
    static bool readContentsXML(VDChangeSet& changeSet, VFXMLCursor& cursor, std::string_view idPrefix,
                                Error* error);

    // Each pushes one "change" element, writes it whole and pops it.
    static void writeXML(const VDDifference& difference, VFXMLDocument& xml, std::string_view idPrefix);
    // Read the open "change" element under the cursor (left open).
    static Ref<VDAttributeDifference> attributeDifferenceWithXML(VFXMLCursor& cursor, std::string_view idPrefix,
                                                                 Error* error);
    static Ref<VDMoveDifference> moveDifferenceWithXML(VFXMLCursor& cursor, std::string_view idPrefix,
                                                       Error* error);
    static Ref<VDInsertDifference> insertDifferenceWithXML(VFXMLCursor& cursor, std::string_view idPrefix,
                                                           Error* error);

    // Values of attribute differences.
    static std::string typeForObject(const Value& value);
    static std::string stringForObject(const Value& value);
    static Value objectForString(const std::optional<std::string>& string, std::string_view ofType);

    // An identifier text: the prefix's length cut off, the rest a 32-bit
    // signed decimal integer; none when it is not.
    static std::optional<int32_t> objectIdFromString(std::string_view text, std::string_view idPrefix);
};

} // namespace zk
