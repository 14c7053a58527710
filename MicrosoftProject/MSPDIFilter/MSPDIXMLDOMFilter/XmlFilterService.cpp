#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/XmlFilterService.h"

#include "MicrosoftProject/FilterService/FilterServiceSupport.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/MSPIXMLImporter.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/XmlFilterServiceProtocol.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/MSPIException.h"
#include "MicrosoftProject/MSPDIFilter/ZKMSPCommon/ZKMSPConstants.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Service/ServiceBookmark.h"

namespace zk {

namespace fs = std::filesystem;


std::optional<Value> XmlFilterService::handleRequest(const Value& request)
{
    if (request[kXmlFilterServiceMessageKey].stringValue() != kXmlFilterImportMessage) {
        logError("Unknown request: '" + request[kXmlFilterServiceMessageKey].stringValue() + "'");
        return ValueDictionary{};
    }
    std::optional<Data> result = importMSPXMLFromBookmarkData(request[kXmlFilterInputBookmarkKey].dataValue(),
                                                              request[kXmlFilterTemplateBookmarkKey].dataValue());
    if (request.contains(kXmlFilterWantsReplyKey) && !request[kXmlFilterWantsReplyKey].boolValue())
        return std::nullopt;
    ValueDictionary reply;
    if (result)
        reply[kXmlFilterResultBookmarkKey] = *result;
    return reply;
}

std::optional<Data> XmlFilterService::importMSPXMLFromBookmarkData(const Data& input, const Data& templateBookmarkData)
{
    std::optional<fs::path> templateURL = pathByResolvingBookmarkData(templateBookmarkData);
    std::optional<fs::path> inputURL = pathByResolvingBookmarkData(input);
    fs::path output;
    bool succeeded = false;
    try {
        std::string name = inputURL ? filterPackageName(*inputURL) : std::string("Imported Plan");
        output = mspFreeDestination(temporaryFolder_ / (name + ".zklx"));
        std::error_code error;
        if (!inputURL || !fs::exists(*inputURL, error))
            throw MSPINamedException("FileNotFoundException",
                                     "Input file not found: " + (inputURL ? inputURL->string() : std::string("(null)")));
        if (fs::is_directory(*inputURL, error))
            throw MSPINamedException("FileNotFoundException", "Input file is a directory: " + inputURL->string());
        logInfo("### Import from URL: '" + inputURL->string() + "'");
        logInfo("### Write to URL (bundle): '" + output.string() + "'");
        MSPIInfo info;
        info[kInfoMSPProjectName] = name;
        if (templateURL)
            info[kInfoZKLXTemplateUrl] = templateURL->string();
        MSPIXMLImporter importer(info);
        succeeded = importer.importFromMspdiURL(*inputURL, output);
        output = importer.destination();
        logInfo(std::string("### Importer ") + (succeeded ? "SUCCEEDED" : "FAILED") + ".");
    } catch (const MSPINamedException& exception) {
        logError(std::string("EXCEPTION: ") + exception.name() + "\n" + exception.what());
        succeeded = false;
    } catch (const std::exception& exception) {
        logError(std::string("EXCEPTION: NSGenericException\n") + exception.what());
        succeeded = false;
    }
    if (!succeeded) {
        std::error_code ignored;
        if (!output.empty() && output.parent_path() == temporaryFolder_)
            fs::remove_all(output, ignored);
        return std::nullopt;
    }
    return bookmarkDataForPath(output);
}

} // namespace zk
