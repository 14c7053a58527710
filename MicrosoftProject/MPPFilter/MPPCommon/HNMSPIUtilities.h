#pragma once
// Helpers shared by the MPP reader, the MPP writer and the mappers: loading
// plan XML with its default namespace taken out, the sanity test of a
// scenario document, note texts, text clean-up for MPP fields, the error of
// an unsupported path query and XML identifiers.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLDocument.h"
#include "MicrosoftProject/MPPFilter/MPPCommon/MPPDataStreamParams.h"
#include "Platform/Foundation/Error.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zk {

// Raised by the loaders when a file gives no document.
class MSPEXMLException : public std::runtime_error {
public:
    explicit MSPEXMLException(const std::string& reason) : std::runtime_error(reason) {}
    static constexpr const char* name() { return "MSPEXMLException"; }
};

// Loads a plan XML file with the root's default-namespace declaration cut
// out; *xmlns (when given) receives its URI or none. Throws MSPEXMLException.
Ref<HNMSPCXMLDocument> newXmlDocFromUrlStripNamespace(const std::string& path, std::optional<std::string>* xmlns);
// Loads a file as it is. Throws MSPEXMLException.
Ref<HNMSPCXMLDocument> newXmlDocFromUrl(const std::string& path);

// Whether a scenario document has the shape the importer writes: root
// "scenario" with one namespace and an id, top resource "r-1" of type
// "Group" and top task "t-1" of type "group".
bool isWellFormedZklxDoc(HNMSPCXMLDocument& document);

// The plain text of a plan "note" element: the "lit" texts of the runs of
// each paragraph, a line end after each paragraph; none without "text".
std::optional<std::string> newNotesFromZKLXNote(HNMSPCXMLNode& note);

// The UTF-8 text without U+0001-U+0008, U+000B, U+000C, U+000E, U+000F,
// U+0014 and U+001E.
std::string filterInvalidXmlCharacters(std::string_view text);

// The part of the UTF-8 text that starts at UTF-16 unit `start` and holds
// min(length, maximumLength) units, widened to whole surrogate pairs and
// base characters with their combining marks. Throws when start lies
// beyond the text.
std::string truncateUnicodeString(std::string_view text, size_t start, size_t maximumLength);

// "true"/"yes" and "false"/"no" in any case, or a whole integer (non-zero is
// true); anything else is false with code 2 of kZKMSPGeneralErrorDomain.
bool boolValueFromString(std::string_view text, Error* error);

// "MS Project 2003", "MS Project 2007", "MS Project 2010" for 9, 12, 14.
std::string mspAppNameFromMspVersion(int version);

// Code 100 of kZKMSPGeneralErrorDomain, "NOT PORTED XQUERY (<file> [<line>]): <message>"
// with the last path component of the source file.
Error notPortedXQueryError(std::string_view sourceFile, int line, std::string_view message);

// A zero-terminated wide buffer of the text, and the text of one.
std::wstring wcharFromString(std::string_view text);
std::string stringFromWchar(const wchar_t* text);

// The folder of a file path without its leading "/": "/a/b/c.xml" gives "a/b".
std::string directoryFromFilePath(std::string_view path);

// Bytes of the text in UTF-16 plus a terminator, rounded up to a multiple of 4.
size_t spaceAllocatedForUnicode(std::string_view text);

class HNMSPIUtilities {
public:
    // An identifier for the plan XML: 11 characters of "a-zA-Z0-9-_", the
    // last five always "a".
    static std::string VFXMLCreateID();

    // Whether two block layouts agree: the flags and the first index always;
    // the fixed, fixed-2 and var magic numbers and sizes only where the first
    // record has that block (the var item size is not compared).
    static bool dataStreamParams(const MPPDataStreamParams& params, const MPPDataStreamParams& equalToDataStreamParams);
    // A multi-line debug text of the record.
    static std::string stringFromDataStreamParams(const MPPDataStreamParams& params);

    // Writes the document, pretty printed, to
    // <folder>/ZKMSPDIFilterDump/<name>_dump[(<number>)].xml ("ZKMSPDIFilter"
    // for an empty name; the number only from 1). A folder that does not
    // exist is skipped; a dump folder that cannot be made throws.
    static void dumpXMLDocument(HNMSPCXMLDocument& document, const std::string& workingFolder,
                                std::string_view dumpName, int dumpNumber = 0);
};

} // namespace zk
