#include "App/ZKDocument.h"

#include "App/ZKDocumentTypes.h"
#include "App/ZKExporter.h"
#include "App/ZKImporter.h"
#include "App/ZKLegacyPlanFile.h"
#include "App/ZKWindowController.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Foundation/VFXMLElement.h"

namespace zk {

namespace {

std::string typeForPath(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    if (extension == std::string(".") + ZKZarvik2FileExtension)
        return ZKZarvik2DocumentType;
    if (extension == std::string(".") + ZKZarvikFileExtension)
        return ZKZarvikDocumentType;
    return extension.empty() ? std::string() : extension.substr(1);
}

} // namespace

ZKDocument::ZKDocument()
    : undo_(make<UndoManager>())
{
    project_ = make<ZKProject>(this);
    Ref<ZKScenario> actual = make<ZKScenario>();
    actual->setIsActualScenario(true);
    undo_->beginUndoGrouping();
    project_->insertInScenarioPlaceholders(make<ZKScenarioPlaceholder>(actual), 0);
    actual->setProject(project_.get());
    // A new plan shows amounts in the currency of the user's locale, as a
    // plan read without one does.
    project_->setSelectedCurrency(ZKCurrency::currencyForCurrentLocale());
    undo_->endUndoGrouping();
    undo_->removeAllActions();
    fileType_ = ZKZarvik2DocumentType;
}

ZKDocument::ZKDocument(Unfilled)
    : undo_(make<UndoManager>())
{
    project_ = make<ZKProject>(this);
    fileType_ = ZKZarvik2DocumentType;
}

ZKDocument::~ZKDocument()
{
    windowControllers_.clear();
    if (project_)
        project_->invalidate();
}

UndoManager* ZKDocument::undoManager() const
{
    return undo_.get();
}

void ZKDocument::setIosViewState(Ref<VFXMLElement> state)
{
    iosViewState_ = std::move(state);
}

Ref<ZKDocument> ZKDocument::openDocument(const std::filesystem::path& path, Error* error)
{
    std::string type = typeForPath(path);
    if (type == ZKZarvikDocumentType) {
        Ref<ZKDocument> document = make<ZKDocument>(Unfilled{});
        document->setFileURL(path);
        if (!ZKLegacyPlanFile::readPlan(*document->project(), path, nullptr, nullptr, error))
            return nullptr;
        document->setFileType(ZKZarvikDocumentType);
        document->undoManager()->removeAllActions();
        return document;
    }
    Ref<ZKImporter> importer = ZKImporter::importerForFileType(type);
    if (!importer) {
        fail(error, ZKErrorDomain, 0, "Zarvik cannot open files of the type \"" + type + "\".");
        return nullptr;
    }
    return importer->documentFromLocation(path, type, error);
}

bool ZKDocument::readFromFileWrapper(const VFFileWrapper& fileWrapper, const std::string& ofType, Error* error)
{
    Ref<ZKImporter> importer = importer_ ? importer_ : ZKImporter::importerForFileType(ofType);
    if (!importer)
        return fail(error, ZKErrorDomain, 0, "Zarvik cannot open files of the type \"" + ofType + "\".");
    Error readError;
    bool ok = importer->loadIntoDocument(*this, fileWrapper, &readError);
    importer_ = nullptr;
    if (!ok) {
        // A reader that failed without saying why gets the generic error.
        if (!readError.isSet())
            readError = Error("Zarvik", 0, "The file \"" + fileWrapper.filename() + "\" could not be read.");
        if (error)
            *error = readError;
        return false;
    }
    if (fileWrapper.isDirectory())
        keepBaggageFromWrapper(fileWrapper);
    if (ofType == ZKZarvik2DocumentType)
        updateChangeCountCleared();
    undo_->removeAllActions();
    return true;
}

bool ZKDocument::writeToPath(const std::filesystem::path& path, const std::string& ofType, Error* error)
{
    Ref<ZKExporter> exporter = ZKExporter::exporterForFileType(ofType);
    if (!exporter)
        return fail(error, ZKErrorDomain, 0, "Zarvik cannot write files of the type \"" + ofType + "\".");
    exporter->setExportControlSettings({});
    Ref<ZKWindowController> window = frontWindowController();
    savingToURL_ = path;
    Ref<VFFileWrapper> wrapper = exporter->fileWrapperForWindowController(*window);
    Error writeError;
    if (!wrapper) {
        std::optional<Data> data = exporter->dataForWindowController(*window, &writeError);
        if (data)
            wrapper = VFFileWrapper::regularFile(std::move(*data));
    }
    exporter->invalidate();
    bool ok = false;
    if (!wrapper) {
        if (!writeError.isSet())
            writeError = Error(ZKErrorDomain, 0, "The plan could not be written as \"" + ofType + "\".");
    } else {
        ok = wrapper->writeToPath(path, &writeError);
    }
    savingToURL_.reset();
    if (!ok) {
        if (error)
            *error = writeError;
        return false;
    }
    fileURL_ = path;
    fileType_ = ofType;
    updateChangeCountCleared();
    return true;
}

void ZKDocument::addWindowController(const Ref<ZKWindowController>& windowController)
{
    windowController->setDocument(this);
    windowControllers_.insert(windowControllers_.begin(), windowController);
    windowController->windowDidLoad();
}

Ref<ZKWindowController> ZKDocument::frontWindowController()
{
    if (windowControllers_.empty())
        addWindowController(make<ZKWindowController>());
    return windowControllers_.front();
}

void ZKDocument::addBaggageToWrapper(VFFileWrapper& wrapper) const
{
    for (const auto& [name, member] : baggage_)
        if (!wrapper.fileWrapperNamed(name))
            wrapper.addFileWrapper(member);
}

void ZKDocument::keepBaggageFromWrapper(const VFFileWrapper& wrapper)
{
    baggage_.clear();
    Value names = UserDefaults::standardUserDefaults().objectForKey("BaggageFilenames");
    if (!names.isArray())
        return;
    for (const Value& name : names.arrayValue()) {
        if (!name.isString() || !VFIsSinglePathComponent(name.stringValue()))
            continue;
        if (VFFileWrapper* member = wrapper.fileWrapperNamed(name.stringValue()))
            baggage_.emplace_back(name.stringValue(), Ref<VFFileWrapper>(member));
    }
}

} // namespace zk
