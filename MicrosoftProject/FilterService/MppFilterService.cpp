#include "MicrosoftProject/FilterService/MppFilterService.h"

#include "MicrosoftProject/FilterService/FilterServiceSupport.h"
#include "MicrosoftProject/FilterService/MppFilterServiceProtocol.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/MppImport.h"
#include "MicrosoftProject/MSPDIFilter/MSPDIXMLDOMFilter/XmlFilterServiceProtocol.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Service/ServiceBookmark.h"

#include <cstdio>

namespace zk {

std::optional<Value> MppFilterService::handleRequest(const Value& request)
{
    if (request[kXmlFilterServiceMessageKey].stringValue() != kMppFilterImportMessage) {
        logError("Unknown request: '" + request[kXmlFilterServiceMessageKey].stringValue() + "'");
        return ValueDictionary{};
    }
    std::optional<Data> result =
        importMPPFromBookmarkData(request[kXmlFilterInputBookmarkKey].dataValue(),
                                  request[kXmlFilterTemplateBookmarkKey].dataValue(),
                                  request[kMppFilterAcceptDowngradeKey].boolValue());
    if (request.contains(kXmlFilterWantsReplyKey) && !request[kXmlFilterWantsReplyKey].boolValue())
        return std::nullopt;
    ValueDictionary reply;
    if (result)
        reply[kXmlFilterResultBookmarkKey] = *result;
    return reply;
}

std::optional<Data> MppFilterService::importMPPFromBookmarkData(const Data& input, const Data& templateBookmarkData,
                                                                bool acceptDowngrade)
{
    std::optional<std::filesystem::path> templateURL = pathByResolvingBookmarkData(templateBookmarkData);
    std::optional<std::filesystem::path> inputURL = pathByResolvingBookmarkData(input);
    if (!inputURL || !templateURL) {
        logError("### Importer FAILED: error code(5): the source or the template cannot be found.");
        return std::nullopt;
    }
    MppImportRequest request;
    request.input = *inputURL;
    request.templateBundle = *templateURL;
    request.outputFolder = temporaryFolder_;
    request.acceptDowngraded = acceptDowngrade;
    // The import routes the log through its own sink while it runs; its
    // lines go straight to standard error, the import log.
    request.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    Error error;
    std::optional<std::filesystem::path> package;
    try {
        package = importMppFile(request, &error);
    } catch (const std::exception& exception) {
        logError(std::string("EXCEPTION: NSGenericException\n") + exception.what());
        return std::nullopt;
    }
    if (!package) {
        logError("### Importer FAILED: error code(" + std::to_string(error.code) + "): " + error.localizedDescription);
        return std::nullopt;
    }
    logInfo("### Importer SUCCEEDED");
    return bookmarkDataForPath(*package);
}

} // namespace zk
