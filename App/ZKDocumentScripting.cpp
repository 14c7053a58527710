#include "App/ZKDocumentScripting.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKExporter.h"
#include "App/ZKHTMLExporter.h"
#include "App/ZKHTMLTemplatesController.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <cctype>

namespace zk {

namespace {

constexpr int WrongArgumentsError = 6;

// The first enumerator codes of chart types and print options ("ZKc0",
// "ZKv0"); the settings count from them.
constexpr int64_t fourCharCode(const char (&code)[5])
{
    return (int64_t(uint8_t(code[0])) << 24) | (int64_t(uint8_t(code[1])) << 16) | (int64_t(uint8_t(code[2])) << 8) |
           int64_t(uint8_t(code[3]));
}

ZKScriptCommandResult failure(std::string message)
{
    return ZKScriptCommandResult{WrongArgumentsError, std::move(message)};
}

const Value* argument(const ValueDictionary& arguments, const char* key)
{
    auto it = arguments.find(key);
    return it == arguments.end() || it->second.isNull() ? nullptr : &it->second;
}

bool isHTMLType(const std::string& type)
{
    return type == ZKHTML || type == "com.varoworks.zarvik.HTMLResourceList" ||
           type == "com.varoworks.zarvik.HTMLFullReport" || type == "HTML Task List" || type == "HTML Resource List" ||
           type == "HTML Full Report";
}

void turnEnumeratorIntoIndex(ValueDictionary& settings, const char* key, int64_t first)
{
    auto it = settings.find(key);
    if (it != settings.end() && it->second.isNumber())
        it->second = Value(it->second.integerValue() - first);
}

} // namespace

std::string scriptingTypeForString(const std::string& type)
{
    std::vector<std::string> known = ZKExporter::recognizedFileTypes();
    if (std::find(known.begin(), known.end(), type) != known.end() || type == ZKZarvikDocumentType)
        return type;
    std::string extension = type;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ZKZarvik2FileExtension)
        return ZKZarvik2DocumentType;
    if (extension == ZKZarvikFileExtension)
        return ZKZarvikDocumentType;
    if (extension == "html" || extension == "htm")
        return ZKHTML;
    return type;
}

ZKScriptCommandResult handleSaveScriptCommand(ZKDocument& document, const ValueDictionary& arguments)
{
    if (const Value* type = argument(arguments, "FileType");
        type && !(type->isString() && type->stringValue() == ZKZarvikDocumentType)) {
        std::string message = std::string("Please use the export command for all file types except ") +
                              (type->isString() ? type->stringValue() : std::string("?"));
        logWarning(message);
        return failure(message);
    }
    std::optional<std::filesystem::path> url = document.fileURL();
    if (!url)
        return failure("The document has not been saved yet; export it to a file instead.");
    Error error;
    if (!document.saveToURL(*url, document.fileType(), ZKDocument::SaveOperation::Save, &error))
        return failure(error.localizedDescription);
    return {};
}

ZKScriptCommandResult handleExportCommand(ZKDocument& document, const ValueDictionary& arguments,
                                          std::function<void(const ZKScriptCommandResult&)> completion)
{
    ValueDictionary settings = ZKExporter::defaultExportControlSettings();
    if (const Value* given = argument(arguments, "scriptingExportSettings"); given && given->isDictionary())
        for (const auto& [key, value] : given->dictionaryValue())
            settings[key] = value;

    std::string type = ZKZarvikDocumentType;
    if (const Value* given = argument(arguments, "FileType")) {
        if (!given->isString())
            return failure("'as' parameter must be a string.");
        type = scriptingTypeForString(given->stringValue());
    }

    if (const Value* name = argument(arguments, "template"); name && name->isString()) {
        if (type == "com.varoworks.strovane.strovane-package" || type == "Strovane")
            settings["template"] = *name;
        else if (isHTMLType(type))
            if (std::optional<std::filesystem::path> folder =
                    ZKHTMLTemplatesController::sharedController().URLForTemplateWithName(name->stringValue()))
                settings["templatePath"] = Value(folder->string());
    }
    turnEnumeratorIntoIndex(settings, "chartType", fourCharCode("ZKc0"));
    turnEnumeratorIntoIndex(settings, "printOption", fourCharCode("ZKv0"));
    document.setExportSettings(settings);

    const Value* file = argument(arguments, "File");
    if (!file || !file->isString() || file->stringValue().empty())
        return failure("Must supply a 'to' file parameter.");
    std::vector<std::string> writable =
        ZKDocument::writableTypesForSaveOperation(ZKDocument::SaveOperation::Export);
    if (std::find(writable.begin(), writable.end(), type) == writable.end() && !ZKExporter::exporterForFileType(type))
        return failure("'" + type + "' is not a writable file type.");

    std::filesystem::path url = file->stringValue();
    Ref<ZKDocument> keep(&document);
    RunLoop::main().post([keep, url, type, completion = std::move(completion)] {
        Error error;
        ZKScriptCommandResult result;
        if (!keep->saveToURL(url, type, ZKDocument::SaveOperation::Export, &error)) {
            result = failure(error.localizedDescription);
            logWarning("Export command failed to write to " + url.string() + " -- error " + error.localizedDescription);
        }
        if (completion)
            completion(result);
    });
    return {};
}

} // namespace zk
