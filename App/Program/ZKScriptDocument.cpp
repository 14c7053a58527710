#include "App/Program/ZKScriptDocument.h"

#include "App/ZKDocumentController.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace zk {

namespace fs = std::filesystem;

Ref<ZKScriptDocument> ZKScriptDocument::forDocument(const Ref<ZKDocument>& document)
{
    static std::map<const ZKDocument*, Ref<ZKScriptDocument>> made;
    // Entries of documents that are gone are dropped as others are added.
    std::erase_if(made, [](const auto& entry) { return !entry.second->document_.lock(); });
    Ref<ZKScriptDocument>& scriptDocument = made[document.get()];
    if (!scriptDocument)
        scriptDocument = make<ZKScriptDocument>(document);
    return scriptDocument;
}

bool ZKScriptDocument::isOpen() const
{
    Ref<ZKDocument> document = document_.lock();
    const auto& open = ZKDocumentController::sharedDocumentController().documents();
    return document && std::find(open.begin(), open.end(), document) != open.end();
}

std::optional<std::string> ZKScriptDocument::displayName() const
{
    Ref<ZKDocument> document = document_.lock();
    return document ? std::optional<std::string>(document->displayName()) : std::nullopt;
}

std::optional<std::string> ZKScriptDocument::fileType() const
{
    Ref<ZKDocument> document = document_.lock();
    if (!document || document->fileType().empty())
        return std::nullopt;
    return document->fileType();
}

std::vector<std::string> ZKScriptDocument::writableTypesForExport() const
{
    return ZKDocument::writableTypesForSaveOperation(ZKDocument::SaveOperation::Export);
}

void ZKScriptDocument::save()
{
    Ref<ZKDocument> document = document_.lock();
    if (!document)
        return;
    Error error;
    // An untitled plan has no file to save to until the user names one.
    if (!document->fileURL())
        std::printf("The plan \"%s\" has no file yet and was not saved.\n", document->displayName().c_str());
    else if (!document->saveToURL(*document->fileURL(), document->fileType(), ZKDocument::SaveOperation::Save, &error))
        std::printf("The plan \"%s\" could not be saved: %s\n", document->displayName().c_str(),
                    error.localizedDescription.c_str());
}

Ref<VFFileWrapper> ZKScriptDocument::fileWrapperOfType(const std::string& type, Error* error)
{
    Ref<ZKDocument> document = document_.lock();
    if (!document) {
        fail(error, "ZKScriptDocument", 1, "The document has been closed.");
        return nullptr;
    }
    // The exporters write files: the contents are written to a private
    // folder as an export and read back.
    char pattern[] = "/tmp/zk-script-document-XXXXXX";
    if (!::mkdtemp(pattern)) {
        fail(error, "ZKScriptDocument", 2, "Cannot make a folder for the document's contents.");
        return nullptr;
    }
    const fs::path folder = pattern;
    const fs::path target = folder / (document->displayNameSansFilenameExtension().empty()
                                          ? std::string("Plan")
                                          : document->displayNameSansFilenameExtension());
    Ref<VFFileWrapper> wrapper;
    if (document->saveToURL(target, type, ZKDocument::SaveOperation::Export, error))
        wrapper = VFFileWrapper::readFromPath(target, error);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return wrapper;
}

UndoManager* ZKScriptDocument::undoManager() const
{
    Ref<ZKDocument> document = document_.lock();
    return document ? document->undoManager() : nullptr;
}

void ZKScriptDocument::showWindows()
{
    if (Ref<ZKDocument> document = document_.lock())
        document->frontWindowController();
}

void ZKScriptDocument::close()
{
    if (Ref<ZKDocument> document = document_.lock())
        ZKDocumentController::sharedDocumentController().forgetDocument(*document);
}

Ravlet::Runtime* ZKScriptDocument::scriptingRuntimeIfConfigured() const
{
    Ref<Ravlet::Environment> environment = environment_.lock();
    return environment ? &environment->context().runtime() : nullptr;
}

void ZKScriptDocument::canCloseDocument(std::function<void(bool)> completion)
{
    Ref<ZKDocument> document = document_.lock();
    completion(document && !document->isDocumentEdited());
}

Ref<Ravlet::ScriptDocument> ZKScriptDocumentController::makeDocumentForScripting(bool display, Error* error)
{
    Ref<ZKDocument> document = ZKDocumentController::sharedDocumentController().openUntitledDocument(error);
    if (!document)
        return nullptr;
    if (display)
        document->frontWindowController();
    return ZKScriptDocument::forDocument(document);
}

} // namespace zk
