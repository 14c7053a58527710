#include "App/ZKDocumentController.h"

#include "App/ZKDocumentTemplatesController.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKImporter.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace zk {

ZKDocumentController& ZKDocumentController::sharedDocumentController()
{
    static ZKDocumentController shared;
    return shared;
}

Ref<ZKDocument> ZKDocumentController::makeDocumentWithContentsOfURL(const std::filesystem::path& url,
                                                                    const std::string& ofType, Error* error)
{
    Error openError;
    Ref<ZKDocument> document;
    if (Ref<ZKImporter> importer = ZKImporter::importerForFileType(ofType)) {
        document = importer->documentFromLocation(url, ofType, &openError);
        if (document && !importer->shouldLoadDefaultTemplate())
            document->setFileURL(url);
        if (!document && !openError.isSet())
            suppressNextError_ = true;
    } else if (ofType == ZKZarvikDocumentType) {
        document = ZKDocument::openDocument(url, &openError);
    } else {
        std::string extension = url.extension().string();
        if (extension == std::string(".") + ZKZarvikFileExtension ||
            extension == std::string(".") + ZKZarvik2FileExtension)
            openError = Error(ZKErrorDomain, 0,
                              "File " + url.filename().string() + " does not appear to contain valid Zarvik data.");
        else
            openError = Error(ZKErrorDomain, 0, "Zarvik cannot open files of the type \"" + ofType + "\".");
        openError.userInfo["NSErrorFailingURLStringKey"] = url.string();
    }
    if (!document) {
        if (error)
            *error = openError;
        return nullptr;
    }
    addDocument(document);
    return document;
}

Ref<ZKDocument> ZKDocumentController::openUntitledDocument(Error* error)
{
    Ref<ZKDocument> document = make<ZKDocument>();
    if (!document->loadFromTemplate(ZKDocumentTemplatesController::sharedController().defaultTemplate(), error))
        return nullptr;
    document->setFileURL(std::nullopt);
    addDocument(document);
    return document;
}

void ZKDocumentController::addDocument(const Ref<ZKDocument>& document)
{
    if (std::find(documents_.begin(), documents_.end(), document) == documents_.end())
        documents_.push_back(document);
}

void ZKDocumentController::forgetDocument(ZKDocument& document)
{
    documents_.erase(std::remove_if(documents_.begin(), documents_.end(),
                                    [&](const Ref<ZKDocument>& open) { return open.get() == &document; }),
                     documents_.end());
}

bool ZKDocumentController::shouldPresentError(const Error&)
{
    if (suppressNextError_) {
        suppressNextError_ = false;
        return false;
    }
    return true;
}

} // namespace zk
