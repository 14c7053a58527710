#include "App/ZKXMLValidation.h"

#include "Model/Plan/ZKScenarioArchiving.h"
#include "Platform/Foundation/Diagnostics.h"

#include <libxml/parser.h>
#include <libxml/relaxng.h>
#include <libxml/xmlreader.h>

#include <dlfcn.h>

#include <climits>
#include <map>
#include <mutex>

namespace zk {

const char* const ZKXMLValidationErrorDomain = "ZKXMLValidation";

namespace {

static_assert(ZKXMLValidationMaximumLength == size_t(INT_MAX));

// No network, no entity substitution and no external subset: the data is
// read as it stands. Pedantic so that the parser reports what it tolerates.
constexpr int parseOptions = XML_PARSE_NONET | XML_PARSE_PEDANTIC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bool isPlainWord(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Collects the messages of libxml2's parsers and validators, one line each.
struct MessageCollector {
    std::vector<std::string> lines;

    static void structured(void* context, xmlErrorPtr error)
    {
        if (!error || !error->message)
            return;
        std::string line;
        if (error->file)
            line += std::string(error->file) + ":";
        if (error->line > 0)
            line += std::to_string(error->line) + ": ";
        else if (!line.empty())
            line += " ";
        line += error->message;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        static_cast<MessageCollector*>(context)->lines.push_back(std::move(line));
    }
};

struct CachedSchema {
    xmlRelaxNGPtr schema = nullptr;
    Error error;
};

// Parsed schemas by name, kept for the life of the process. The lock also
// serialises validations, so a schema is never used by two threads at once.
std::mutex& schemaMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, CachedSchema, std::less<>>& schemaCache()
{
    static auto* cache = new std::map<std::string, CachedSchema, std::less<>>();
    return *cache;
}

CachedSchema loadSchema(std::string_view schemaName)
{
    CachedSchema result;
    const std::optional<std::filesystem::path> path = schemaPath(schemaName);
    if (!path) {
        result.error = Error(ZKXMLValidationErrorDomain, ZKXMLValidationSchemaMissing,
                             "No schema named \"" + std::string(schemaName) + "\" was found.");
        return result;
    }
    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(*path, sizeError);
    if (sizeError) {
        result.error = Error(ZKXMLValidationErrorDomain, ZKXMLValidationSchemaMissing,
                             "The schema \"" + path->string() + "\" cannot be read: " + sizeError.message());
        return result;
    }
    if (size > ZKXMLValidationMaximumLength) {
        result.error = Error(ZKXMLValidationErrorDomain, ZKXMLValidationInvalidCall, "Schema data too long");
        return result;
    }
    // Parsed from its file so that included schemas resolve beside it.
    MessageCollector messages;
    xmlRelaxNGParserCtxtPtr parser = xmlRelaxNGNewParserCtxt(path->c_str());
    if (parser) {
        xmlRelaxNGSetParserStructuredErrors(parser, &MessageCollector::structured, &messages);
        result.schema = xmlRelaxNGParse(parser);
        xmlRelaxNGFreeParserCtxt(parser);
    }
    if (!result.schema) {
        std::string message = "The schema \"" + path->string() + "\" is not a valid RELAX NG schema.";
        for (const std::string& line : messages.lines)
            message += "\n" + line;
        result.error = Error(ZKXMLValidationErrorDomain, ZKXMLValidationSchemaInvalid, message);
    }
    return result;
}

// The schema of that name, parsed on first use; null with the reason
// filled when it cannot be had. Called under the schema lock.
xmlRelaxNGPtr schemaNamed(std::string_view schemaName, Error* error)
{
    auto& cache = schemaCache();
    auto found = cache.find(schemaName);
    if (found == cache.end())
        found = cache.emplace(std::string(schemaName), loadSchema(schemaName)).first;
    if (!found->second.schema && error)
        *error = found->second.error;
    return found->second.schema;
}

void logMessages(const MessageCollector& messages)
{
    for (const std::string& line : messages.lines)
        logWarning(line);
}

// The streaming pass: a reader bound to the schema, read to the end.
bool validatesStreaming(xmlRelaxNGPtr schema, const char* bytes, int length, const std::string& memberName,
                        MessageCollector& messages)
{
    xmlTextReaderPtr reader = xmlReaderForMemory(bytes, length, memberName.c_str(), nullptr, parseOptions);
    if (!reader) {
        messages.lines.push_back("the XML reader could not be created");
        return false;
    }
    xmlTextReaderSetStructuredErrorHandler(reader, &MessageCollector::structured, &messages);
    if (xmlTextReaderRelaxNGSetSchema(reader, schema) != 0) {
        logError("Ack!");
        xmlFreeTextReader(reader);
        return false;
    }
    int status;
    while ((status = xmlTextReaderRead(reader)) == 1) {
        // Plan XML has no document type. Stopping here keeps the validator
        // from descending into the content of declared entities.
        if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_DOCUMENT_TYPE) {
            messages.lines.push_back(memberName + ": document type declarations are not accepted");
            xmlFreeTextReader(reader);
            return false;
        }
    }
    const bool valid = status == 0 && xmlTextReaderIsValid(reader) == 1;
    xmlFreeTextReader(reader);
    return valid;
}

// The tree pass over the whole document.
bool validatesTree(xmlRelaxNGPtr schema, const char* bytes, int length, const std::string& memberName,
                   MessageCollector& messages)
{
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) {
        messages.lines.push_back("the XML parser could not be created");
        return false;
    }
    xmlDocPtr document = xmlCtxtReadMemory(parser, bytes, length, memberName.c_str(), nullptr, parseOptions);
    if (!document) {
        MessageCollector::structured(&messages, xmlCtxtGetLastError(parser));
        xmlFreeParserCtxt(parser);
        return false;
    }
    xmlFreeParserCtxt(parser);
    bool valid = false;
    if (xmlRelaxNGValidCtxtPtr validator = xmlRelaxNGNewValidCtxt(schema)) {
        xmlRelaxNGSetValidStructuredErrors(validator, &MessageCollector::structured, &messages);
        valid = xmlRelaxNGValidateDoc(validator, document) == 0;
        xmlRelaxNGFreeValidCtxt(validator);
    }
    xmlFreeDoc(document);
    return valid;
}

} // namespace

std::vector<std::filesystem::path> schemaDirectories()
{
    std::vector<std::filesystem::path> directories;
    // The model library sits in <prefix>/<libdir>; its schemas in
    // <prefix>/share/zarvik/schemas.
    Dl_info info{};
    if (dladdr(static_cast<const void*>(&ZKPlanXMLNamespace), &info) != 0 && info.dli_fname && *info.dli_fname) {
        std::error_code ignored;
        const std::filesystem::path library = std::filesystem::weakly_canonical(info.dli_fname, ignored);
        if (!library.empty())
            directories.push_back(library.parent_path().parent_path() / "share" / "zarvik" / "schemas");
    }
#ifdef ZK_SCHEMA_DIR
    directories.emplace_back(ZK_SCHEMA_DIR);
#endif
    return directories;
}

std::optional<std::filesystem::path> schemaPath(std::string_view schemaName)
{
    if (!isPlainWord(schemaName))
        return std::nullopt;
    for (const std::filesystem::path& directory : schemaDirectories()) {
        std::filesystem::path candidate = directory / (std::string(schemaName) + ".rng");
        std::error_code ignored;
        if (std::filesystem::is_regular_file(candidate, ignored))
            return candidate;
    }
    return std::nullopt;
}

bool validateXMLData(std::span<const uint8_t> data, std::string_view schemaName, std::string_view memberName,
                     Error* error)
{
    if (!isPlainWord(schemaName))
        return fail(error, ZKXMLValidationErrorDomain, ZKXMLValidationInvalidCall,
                    "The schema name \"" + std::string(schemaName) + "\" is not a plain word.");
    if (data.size() > ZKXMLValidationMaximumLength)
        return fail(error, ZKXMLValidationErrorDomain, ZKXMLValidationInvalidCall, "XML data too long");

    xmlInitParser();
    std::lock_guard lock(schemaMutex());
    Error schemaError;
    xmlRelaxNGPtr schema = schemaNamed(schemaName, &schemaError);
    if (!schema) {
        logError(schemaError.localizedDescription);
        if (error)
            *error = schemaError;
        return false;
    }

    const auto* bytes = reinterpret_cast<const char*>(data.data());
    const int length = int(data.size());
    const std::string member(memberName);
    MessageCollector messages;
    bool valid = validatesStreaming(schema, bytes, length, member, messages);
    if (valid)
        valid = validatesTree(schema, bytes, length, member, messages);
    if (valid)
        logInfo("xml validates");
    else
        logWarning("xml fails to validate");
    logMessages(messages);
    return valid;
}

} // namespace zk
