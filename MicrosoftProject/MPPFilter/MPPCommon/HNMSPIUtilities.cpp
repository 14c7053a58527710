#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/ZKMSPErrorDomains.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

namespace zk {

namespace {

// Decodes one UTF-8 sequence at `pos`; malformed bytes read as U+FFFD.
char32_t decode(std::string_view text, size_t& pos)
{
    unsigned char c = static_cast<unsigned char>(text[pos]);
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || pos + size_t(length) > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    char32_t value = length == 1 ? c : c & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[pos + size_t(i)]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        value = (value << 6) | (next & 0x3F);
    }
    pos += size_t(length);
    return value;
}

void encode(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isCombiningMark(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0x200D;
}

std::string lowerTrimmed(std::string_view text)
{
    std::string value = MSPCTrimWhitespace(text);
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return value;
}

Ref<HNMSPCXMLElement> singleElement(HNMSPCXMLNode& node, std::string_view path)
{
    return xqObjectAs<HNMSPCXMLElement>(node.singleObjectForXQuery(path, nullptr));
}

bool attributeEquals(const Ref<HNMSPCXMLElement>& element, std::string_view name, std::string_view value)
{
    Ref<HNMSPCXMLNode> attribute = element ? element->attributeForName(name) : nullptr;
    return attribute && attribute->stringValue() == std::string(value);
}

bool firstMatches(HNMSPCXMLNode& root, std::string_view path, std::string_view id, std::string_view type)
{
    ValueArray objects = root.objectsForXQuery(path, nullptr);
    if (objects.empty())
        return false;
    Ref<HNMSPCXMLElement> first = xqObjectAs<HNMSPCXMLElement>(objects.front());
    if (!attributeEquals(first, "id", id))
        return false;
    auto types = first->elementsForName("type");
    return !types.empty() && types.front()->stringValue() == std::string(type);
}

} // namespace

Ref<HNMSPCXMLDocument> newXmlDocFromUrlStripNamespace(const std::string& path, std::optional<std::string>* xmlns)
{
    Ref<HNMSPCXMLDocument> document = HNMSPCXMLDocument::withContentsOfURL(path, 0, xmlns, nullptr);
    if (!document)
        throw MSPEXMLException(
            "MSPEXMLExporter.newXmlDocFromUrlStripNamespace: Failed to build XML DOM from source data.");
    return document;
}

Ref<HNMSPCXMLDocument> newXmlDocFromUrl(const std::string& path)
{
    Ref<HNMSPCXMLDocument> document = HNMSPCXMLDocument::withContentsOfURL(path, 0, nullptr);
    if (!document)
        throw MSPEXMLException("MSPEXMLExporter.newXmlDocFromUrl: Failed to build XML DOM from source data.");
    return document;
}

bool isWellFormedZklxDoc(HNMSPCXMLDocument& document)
{
    Ref<HNMSPCXMLElement> root = document.rootElement();
    if (!root || root->name() != "scenario")
        return false;
    if (root->namespaces().size() != 1)
        return false;
    Ref<HNMSPCXMLNode> id = root->attributeForName("id");
    if (!id || id->stringValue().value_or("").empty())
        return false;
    if (!attributeEquals(singleElement(*root, "top-resource"), "idref", "r-1"))
        return false;
    if (!firstMatches(*root, "resource", "r-1", "Group"))
        return false;
    if (!attributeEquals(singleElement(*root, "top-task"), "idref", "t-1"))
        return false;
    return firstMatches(*root, "task", "t-1", "group");
}

std::optional<std::string> newNotesFromZKLXNote(HNMSPCXMLNode& note)
{
    Ref<HNMSPCXMLElement> text = singleElement(note, "text");
    if (!text)
        return std::nullopt;
    std::string result;
    for (const auto& paragraph : text->elementsForName("p")) {
        for (const auto& run : paragraph->elementsForName("run")) {
            auto literals = run->elementsForName("lit");
            if (!literals.empty())
                result += literals.back()->stringValue().value_or("");
        }
        result += "\n";
    }
    return result;
}

std::string filterInvalidXmlCharacters(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        bool removed = (u >= 0x01 && u <= 0x08) || u == 0x0B || u == 0x0C || u == 0x0E || u == 0x0F ||
                       u == 0x14 || u == 0x1E;
        if (!removed)
            result += c;
    }
    return result;
}

std::string truncateUnicodeString(std::string_view text, size_t start, size_t maximumLength)
{
    std::vector<char32_t> characters;
    for (size_t pos = 0; pos < text.size();)
        characters.push_back(decode(text, pos));
    // Positions are counted in UTF-16 units.
    size_t units = 0;
    for (char32_t c : characters)
        units += c >= 0x10000 ? 2 : 1;
    if (start > units)
        throw std::out_of_range("truncateUnicodeString: start beyond the text");
    size_t end = start + std::min(units - start, maximumLength);
    std::string result;
    size_t unit = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        char32_t c = characters[i];
        size_t width = c >= 0x10000 ? 2 : 1;
        bool inside = unit + width > start && unit < end;
        // A sequence the range reaches into is taken whole, marks included.
        bool continues = !result.empty() && unit >= end && isCombiningMark(c);
        if (inside || continues)
            encode(c, result);
        else if (unit >= end)
            break;
        unit += width;
    }
    return result;
}

bool boolValueFromString(std::string_view text, Error* error)
{
    std::string value = lowerTrimmed(text);
    if (value == "true" || value == "yes")
        return true;
    if (value == "false" || value == "no")
        return false;
    if (!value.empty()) {
        char* end = nullptr;
        long long number = std::strtoll(value.c_str(), &end, 10);
        if (end == value.c_str() + value.size() && !std::isspace(static_cast<unsigned char>(value[0])))
            return number != 0;
    }
    fail(error, kZKMSPGeneralErrorDomain, 2,
         "Failed to get boolean value from string: \"" + std::string(text) + "\"");
    return false;
}

std::string mspAppNameFromMspVersion(int version)
{
    switch (version) {
    case 9: return "MS Project 2003";
    case 12: return "MS Project 2007";
    case 14: return "MS Project 2010";
    default: return "MS Project ????";
    }
}

Error notPortedXQueryError(std::string_view sourceFile, int line, std::string_view message)
{
    size_t slash = sourceFile.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? sourceFile : sourceFile.substr(slash + 1);
    return Error(kZKMSPGeneralErrorDomain, kZKMSPQueryNotAnsweredError,
                 "NOT PORTED XQUERY (" + std::string(file) + " [" + std::to_string(line) + "]): " +
                     std::string(message));
}

std::wstring wcharFromString(std::string_view text)
{
    std::wstring result;
    for (size_t pos = 0; pos < text.size();)
        result += wchar_t(decode(text, pos));
    return result;
}

std::string stringFromWchar(const wchar_t* text)
{
    std::string result;
    if (!text)
        return result;
    for (size_t i = 0, n = std::wcslen(text); i < n; ++i) {
        char32_t c = char32_t(text[i]);
        encode(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c, result);
    }
    return result;
}

std::string directoryFromFilePath(std::string_view path)
{
    std::vector<std::string_view> components;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        if (slash > start)
            components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    // The root "/" counts as the first component of an absolute path.
    size_t first = (!path.empty() && path.front() == '/') ? 0 : 1;
    std::string result;
    for (size_t i = first; i + 1 < components.size(); ++i) {
        if (!result.empty())
            result += '/';
        result += components[i];
    }
    return result;
}

size_t spaceAllocatedForUnicode(std::string_view text)
{
    size_t units = 0;
    for (size_t pos = 0; pos < text.size();)
        units += decode(text, pos) >= 0x10000 ? 2 : 1;
    size_t bytes = units * 2 + 2;
    return (bytes + 3) / 4 * 4;
}

std::string HNMSPIUtilities::VFXMLCreateID()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    uint64_t v;
    {
        std::lock_guard<std::mutex> lock(mutex);
        v = generator() & 0x7FFFFFFFu;
    }
    std::string id;
    id += alphabet[v & 0xF];
    for (int shift = 4; shift <= 52; shift += 6)
        id += alphabet[(v >> shift) & 0x3F];
    id += alphabet[(v >> 58) & 0x3F];
    return id;
}

void HNMSPIUtilities::dumpXMLDocument(HNMSPCXMLDocument& document, const std::string& workingFolder,
                                      std::string_view dumpName, int dumpNumber)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (workingFolder.empty() || !fs::is_directory(workingFolder, ignored))
        return;
    fs::path folder = fs::path(workingFolder) / "ZKMSPDIFilterDump";
    fs::create_directories(folder, ignored);
    if (!fs::is_directory(folder, ignored))
        throw std::logic_error("*** ERROR: MSPIUtilities dumpXMLDocument:workingFolderUrl: Failed to locate dump folder: '" +
                               folder.string() + "'.");
    std::string base = (dumpName.empty() ? std::string("ZKMSPDIFilter") : std::string(dumpName)) + "_dump";
    std::string number = dumpNumber >= 1 ? "(" + std::to_string(dumpNumber) + ")" : std::string();
    fs::path target = folder / (base + number + ".xml");
    fs::path temporary = target;
    temporary += ".tmp";
    Data data = document.XMLDataWithOptions(HNMSPCXMLNodePrettyPrint | HNMSPCXMLNodeCompactEmptyElement);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        if (!out)
            return;
    }
    fs::rename(temporary, target, ignored);
}

bool HNMSPIUtilities::dataStreamParams(const MPPDataStreamParams& a, const MPPDataStreamParams& b)
{
    auto sameFixed = [](const MPPFixedStreamParams& x, const MPPFixedStreamParams& y) {
        return x.metaStreamMagicNumber == y.metaStreamMagicNumber && x.metaStreamItemSize == y.metaStreamItemSize
            && x.dataStreamMinItemSize == y.dataStreamMinItemSize && x.dataStreamMaxItemSize == y.dataStreamMaxItemSize;
    };
    if (a.hasPropsStream != b.hasPropsStream || a.hasFixedStream != b.hasFixedStream
        || a.hasFixed2Stream != b.hasFixed2Stream || a.firstFixedIndex != b.firstFixedIndex
        || a.hasVarStream != b.hasVarStream)
        return false;
    if (a.hasFixedStream && !sameFixed(a.fixed, b.fixed))
        return false;
    if (a.hasFixed2Stream && !sameFixed(a.fixed2, b.fixed2))
        return false;
    return !a.hasVarStream || a.var.metaStreamMagicNumber == b.var.metaStreamMagicNumber;
}

std::string HNMSPIUtilities::stringFromDataStreamParams(const MPPDataStreamParams& p)
{
    auto yesNo = [](bool flag) { return flag ? "YES" : "NO"; };
    char text[1024];
    std::snprintf(text, sizeof text,
                  "MPPDataStreamParams (%p):\n  hasPropsStream=%s\n  hasFixedStream=%s\n"
                  "    fixed.metaStreamMagicNumber=%X\n    fixed.metaStreamItemSize=%d\n"
                  "    fixed.dataStreamMinItemSize=%d\n    fixed.dataStreamMaxItemSize=%d\n  hasFixed2Stream=%s\n"
                  "    fixed2.metaStreamMagicNumber=%X\n    fixed2.metaStreamItemSize=%d\n"
                  "    fixed2.dataStreamMinItemSize=%d\n    fixed2.dataStreamMaxItemSize=%d\n"
                  "  firstFixedIndex=%lld\n  hasVarStream=%s\n    var.metaStreamMagicNumber=%X",
                  static_cast<const void*>(&p), yesNo(p.hasPropsStream), yesNo(p.hasFixedStream),
                  unsigned(p.fixed.metaStreamMagicNumber), p.fixed.metaStreamItemSize, p.fixed.dataStreamMinItemSize,
                  p.fixed.dataStreamMaxItemSize, yesNo(p.hasFixed2Stream), unsigned(p.fixed2.metaStreamMagicNumber),
                  p.fixed2.metaStreamItemSize, p.fixed2.dataStreamMinItemSize, p.fixed2.dataStreamMaxItemSize,
                  static_cast<long long>(p.firstFixedIndex), yesNo(p.hasVarStream),
                  unsigned(p.var.metaStreamMagicNumber));
    return text;
}

} // namespace zk
