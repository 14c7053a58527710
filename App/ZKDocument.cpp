#include "App/ZKDocument.h"

#include "App/ZKDocumentIdentifiers.h"
#include "App/ZKDocumentTemplatesController.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKExporter.h"
#include "App/ZKHTMLTemplatesController.h"
#include "App/ZKImporter.h"
#include "App/ZKLegacyPlanFile.h"
#include "App/ZKWindowController.h"
#include "App/ZKZarvik2Exporter.h"
#include "Model/Plan/ZKAttachment.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Model/ViewState/ZKGanttStyle.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Foundation/VFXMLElement.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace zk {

const std::string ZKDocumentWillSaveNotificationName = "ZKDocumentWillSaveNotificationName";
const char* const ZKWebPage = "com.varoworks.zarvik.HTMLFullReport";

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

// What the legacy reader noted (links to no object, values refused or
// clamped), as warnings; a long log is cut, saying how much was left out.
void warnOfReadingLog(const std::vector<std::string>& log)
{
    constexpr size_t shown = 20;
    for (size_t i = 0; i < log.size() && i < shown; ++i)
        logWarning(log[i]);
    if (log.size() > shown)
        logWarning("... and " + std::to_string(log.size() - shown) + " more such messages");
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

std::vector<Ref<VSStyleAttribute>> ZKDocument::styleAttributes() const
{
    std::vector<Ref<VSStyleAttribute>> attributes = VSStyleAttribute::attributes();
    const std::vector<Ref<VSColorStyleAttribute>>& gantt = ZKGanttStyle::attributes();
    attributes.insert(attributes.end(), gantt.begin(), gantt.end());
    return attributes;
}

void ZKDocument::setIosViewState(Ref<VFXMLElement> state)
{
    iosViewState_ = std::move(state);
}

Ref<ZKDocument> ZKDocument::openDocument(const std::filesystem::path& path, Error* error)
{
    std::string type = typeForPath(path);
    // A plan opened through a symbolic link is read where the link points;
    // links inside a package are never followed.
    std::optional<std::filesystem::path> resolved = VFFileWrapper::resolvedTopLevelPath(path, error);
    if (!resolved)
        return nullptr;
    VFFileWrapper::removeStaleSaves(*resolved);
    if (type == ZKZarvikDocumentType) {
        Ref<ZKDocument> document = make<ZKDocument>(Unfilled{});
        document->setFileURL(path);
        std::optional<ZKLegacyPlanFile::ReadResult> read =
            ZKLegacyPlanFile::readPlan(*document->project(), *resolved, nullptr, nullptr, error);
        if (!read)
            return nullptr;
        warnOfReadingLog(read->log);
        document->setFileType(ZKZarvikDocumentType);
        document->undoManager()->removeAllActions();
        return document;
    }
    Ref<ZKImporter> importer = ZKImporter::importerForFileType(type);
    if (!importer) {
        fail(error, ZKErrorDomain, 0, "Zarvik cannot open files of the type \"" + type + "\".");
        return nullptr;
    }
    Ref<ZKDocument> document = importer->documentFromLocation(*resolved, type, error);
    // An imported plan continues as an untitled document; a native plan
    // keeps the path it was opened by.
    if (document && !importer->shouldLoadDefaultTemplate())
        document->setFileURL(path);
    return document;
}

std::string ZKDocument::displayName() const
{
    if (!fileURL_) {
        if (!project_->title().empty())
            return project_->title();
        return "Untitled";
    }
    return fileURL_->filename().string();
}

std::string ZKDocument::displayNameSansFilenameExtension() const
{
    std::string name = displayName();
    if (fileURL_) {
        std::string extension = fileURL_->extension().string();
        if (!extension.empty() && name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            name.resize(name.size() - extension.size());
    }
    return name;
}

std::string ZKDocument::projectTitle() const
{
    if (!project_->title().empty())
        return project_->title();
    return displayNameSansFilenameExtension();
}

bool ZKDocument::loadFromTemplate(const std::filesystem::path& templatePath, Error* error)
{
    // The template is read by the reader of its own type, not by the
    // importer the document may be waiting to run.
    Ref<ZKImporter> importer = std::move(importer_);
    importer_ = nullptr;
    bool wasLoadingFromTemplate = isLoadingFromTemplate_;
    isLoadingFromTemplate_ = true;
    bool ok = false;
    if (templatePath.extension() == std::string(".") + ZKZarvik2FileExtension) {
        Ref<VFFileWrapper> wrapper = VFFileWrapper::readFromPath(templatePath, error);
        ok = wrapper && readFromFileWrapper(*wrapper, ZKZarvik2DocumentType, error);
    } else {
        std::optional<ZKLegacyPlanFile::ReadResult> read =
            ZKLegacyPlanFile::readPlan(*project_, templatePath, nullptr, nullptr, error);
        ok = read.has_value();
        if (ok) {
            warnOfReadingLog(read->log);
            if (Ref<ZKScenario> actual = project_->actualScenario(); actual && !actual->hasGenericDates()) {
                // A template of fixed dates starts today.
                actual->setIsLoading(true);
                actual->setHasGenericDates(true);
                actual->setHasGenericDates(false);
                actual->setIsLoading(false);
            }
        }
    }
    isLoadingFromTemplate_ = wasLoadingFromTemplate;
    importer_ = std::move(importer);
    if (!ok)
        return false;
    undo_->disableUndoRegistration();
    if (!project_->selectedCurrency())
        project_->setSelectedCurrency(ZKCurrency::currencyForCurrentLocale());
    for (const Ref<ZKScenarioPlaceholder>& placeholder : project_->scenarioPlaceholders())
        if (const Ref<ZKScenario>& scenario = placeholder->scenarioIfLoaded())
            scenario->resetUUID();
    project_->setTitle("");
    undo_->enableUndoRegistration();
    undo_->removeAllActions();
    fileType_ = ZKZarvik2DocumentType;
    return true;
}

bool ZKDocument::readFromFileWrapper(const VFFileWrapper& fileWrapper, const std::string& ofType, Error* error)
{
    Ref<ZKImporter> importer = importer_ ? importer_ : ZKImporter::importerForFileType(ofType);
    if (!importer)
        return fail(error, ZKErrorDomain, 0, "Zarvik cannot open files of the type \"" + ofType + "\".");
    Error readError;
    bool ok = false;
    if (importer->shouldLoadDefaultTemplate()) {
        // An import starts from the factory template, whatever the user's
        // default template is, and ends untitled; a template that cannot be
        // read leaves the import to go on into the document as it is.
        std::optional<std::filesystem::path> url = fileURL_;
        importer_ = importer;
        Error templateError;
        if (!loadFromTemplate(ZKDocumentTemplatesController::sharedController().factoryTemplateWithName("Empty Plan"),
                              &templateError))
            logWarning("The factory template could not be read: " + templateError.localizedDescription);
        fileURL_ = url;
        ok = importer->loadIntoDocument(*this, fileWrapper, &readError);
        fileURL_.reset();
    } else {
        ok = importer->loadIntoDocument(*this, fileWrapper, &readError);
    }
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

namespace {

// Whether the file at the path is a regular file (a package saved as one zip
// file, or a single-file legacy plan) rather than a folder.
bool isSingleFile(const std::filesystem::path& path)
{
    std::error_code code;
    return std::filesystem::is_regular_file(path, code);
}

bool startsCompressed(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    Data head(2, 0);
    return in.read(reinterpret_cast<char*>(head.data()), 2) && ZKLegacyPlanFile::dataMightBeCompressed(head);
}

} // namespace

Ref<VFFileWrapper> ZKDocument::wrapperForSave(ZKExporter& exporter, ZKWindowController& window,
                                              const std::filesystem::path& target, const std::string& ofType,
                                              Error* error)
{
    // A plan saved over one of the single-file forms keeps that form.
    if (isSingleFile(target)) {
        if (auto* native = dynamic_cast<ZKZarvik2Exporter*>(&exporter)) {
            std::optional<Data> zip = native->zipDataForDocument(*this, error);
            return zip ? VFFileWrapper::regularFile(std::move(*zip)) : nullptr;
        }
        if (ofType == ZKZarvikDocumentType) {
            Ref<VFFileWrapper> package = exporter.fileWrapperForWindowController(window);
            VFFileWrapper* contents = package ? package->fileWrapperNamed(ZKLegacyContentsFileName) : nullptr;
            if (!contents)
                return nullptr;
            if (!startsCompressed(target))
                return VFFileWrapper::regularFile(contents->regularFileContents());
            std::optional<Data> compressed = ZKLegacyPlanFile::gzipCompressedData(contents->regularFileContents(), error);
            return compressed ? VFFileWrapper::regularFile(std::move(*compressed)) : nullptr;
        }
    }
    Ref<VFFileWrapper> wrapper = exporter.fileWrapperForWindowController(window);
    if (!wrapper) {
        if (std::optional<Data> data = exporter.dataForWindowController(window, error))
            wrapper = VFFileWrapper::regularFile(std::move(*data));
    }
    return wrapper;
}

bool ZKDocument::writeCopyToPath(const std::filesystem::path& path, const std::string& ofType, Error* error)
{
    Ref<ZKExporter> exporter = ZKExporter::exporterForFileType(ofType);
    if (!exporter)
        return fail(error, ZKErrorDomain, 0, "Zarvik cannot write files of the type \"" + ofType + "\".");
    // Saving to a symbolic link replaces the file it points to.
    std::optional<std::filesystem::path> target = VFFileWrapper::resolvedTopLevelPath(path, error);
    if (!target)
        return false;
    exporter->setExportControlSettings({});
    NotificationCenter::defaultCenter().post(ZKDocumentWillSaveNotificationName, this);
    Ref<ZKWindowController> window = frontWindowController();
    savingToURL_ = path;
    Error writeError;
    Ref<VFFileWrapper> wrapper = wrapperForSave(*exporter, *window, *target, ofType, &writeError);
    exporter->invalidate();
    bool ok = false;
    if (!wrapper) {
        if (!writeError.isSet())
            writeError = Error(ZKErrorDomain, 0, "The plan could not be written as \"" + ofType + "\".");
    } else {
        // The file's identifier goes over to the file that replaces it, so
        // that a save in place keeps it (a copy made elsewhere does not).
        std::optional<int64_t> identifier = fileSystemDocumentIdentifierForURL(*target);
        ok = wrapper->writeToPath(*target, &writeError);
        if (ok && identifier && !setFileSystemDocumentIdentifier(*target, *identifier))
            logWarning("The document identifier of " + target->string() + " could not be kept.");
    }
    savingToURL_.reset();
    if (!ok) {
        if (error)
            *error = writeError;
        return false;
    }
    return true;
}

bool ZKDocument::writeToPath(const std::filesystem::path& path, const std::string& ofType, Error* error)
{
    if (!writeCopyToPath(path, ofType, error))
        return false;
    fileURL_ = path;
    fileType_ = ofType;
    updateChangeCountCleared();
    return true;
}

std::vector<std::string> ZKDocument::writableTypesForSaveOperation(SaveOperation operation)
{
    if (operation == SaveOperation::Save || operation == SaveOperation::SaveAs)
        return {ZKZarvik2DocumentType};
    return ZKExporter::recognizedFileTypes();
}

bool ZKDocument::isLoading() const
{
    return importer_ || isLoadingFromTemplate_ || project_->loadingScenario();
}

bool ZKDocument::saveToURL(const std::filesystem::path& path, const std::string& ofType, SaveOperation operation,
                           Error* error)
{
    // A plan half read must not replace its file. An autosave simply waits
    // for its next turn; a save the person asked for is told why nothing
    // was written (the plan stays edited).
    if (isLoading()) {
        if (operation == SaveOperation::AutosaveElsewhere || operation == SaveOperation::AutosaveInPlace)
            return true;
        return fail(error, ZKErrorDomain, 0,
                    localizedString("The plan is still being read. Save it again once it is open.", "Localizable"));
    }
    switch (operation) {
    case SaveOperation::AutosaveElsewhere:
    case SaveOperation::AutosaveInPlace:
        exportSettings_ = {{"isAutosave", Value(true)}};
        break;
    case SaveOperation::Save:
        exportSettings_.clear();
        break;
    case SaveOperation::SaveAs:
    case SaveOperation::Export:
        break;
    }
    if (operation == SaveOperation::SaveAs && fileURL_) {
        // The new file is a new plan: it must not publish to the places the
        // old one publishes to, nor share its scenarios' identities.
        for (const Ref<ZKScenarioPlaceholder>& placeholder : project_->scenarioPlaceholders())
            if (Ref<ZKScenario> scenario = placeholder->scenarioInProject(*project_)) {
                scenario->updateAttachmentsToBaseURL(path);
                scenario->resetUUID();
            }
        for (const Ref<ZKPublishSubscribeAction>& action : project_->publishingActions())
            action->removeFromProject();
        project_->setPublishingActions({});
        project_->setSubscribeToAllocations(false);
        project_->setPublishAllocations(false);
        project_->setPublishOnSave(false);
        project_->setSubscribeRefreshMinutes(0);
        project_->setTitle("");
    }
    bool copy = operation == SaveOperation::Export || operation == SaveOperation::AutosaveElsewhere;
    if (!(copy ? writeCopyToPath(path, ofType, error) : writeToPath(path, ofType, error)))
        return false;
    // Only a save into the document's own file gives that file an
    // identifier; a copy written elsewhere never writes the document's file.
    if (!copy && ofType == ZKZarvik2DocumentType &&
        !project_->publishingClientDocumentIdentifiers().count(publishingClientIdentifier()) &&
        trackDocumentIdentifierForFileURL(*this, fileURL_, false)) {
        // The file now has an identifier the plan inside it does not hold
        // yet: write it once more, as an autosave in place. The settings of
        // the save return afterwards, so that the next Save is not taken
        // for one following an autosave (which would not publish).
        ValueDictionary settings = std::exchange(exportSettings_, {{"isAutosave", Value(true)}});
        bool rewritten = writeToPath(*fileURL_, ZKZarvik2DocumentType, error);
        exportSettings_ = std::move(settings);
        return rewritten;
    }
    return true;
}

void ZKDocument::saveDocument(SaveCompletion completion)
{
    const bool autosaved = [this] {
        auto marker = exportSettings_.find("isAutosave");
        return marker != exportSettings_.end() && marker->second.isBool() && marker->second.boolValue();
    }();
    const bool publishOnAutosave = UserDefaults::standardUserDefaults().boolForKey("PublishOnAutosave");
    const std::vector<Ref<ZKPublishSubscribeAction>>& actions = project_->publishingActions();
    const bool hasActiveAction =
        std::any_of(actions.begin(), actions.end(), [](const auto& action) { return action->active(); });
    if (hasActiveAction && (!autosaved || publishOnAutosave) && project_->publishOnSave()) {
        publishThenSave(std::move(completion));
        return;
    }
    saveInPlace(completion);
}

void ZKDocument::saveInPlace(const SaveCompletion& completion)
{
    Error error;
    if (!fileURL_) {
        error = Error(ZKErrorDomain, 0,
                      localizedString("The plan has no file yet. Choose where to save it with Save As.", "Localizable"));
        completion(false, error);
        return;
    }
    bool saved = saveToURL(*fileURL_, fileType_, SaveOperation::Save, &error);
    completion(saved, error);
}

void ZKDocument::publishThenSave(SaveCompletion completion)
{
    if (!fileURL_) {
        saveInPlace(completion);
        return;
    }
    NotificationCenter::defaultCenter().post(ZKDocumentWillSaveNotificationName, this);
    Ref<ZKDocument> self(this);
    // The plan is published as it is now, then saved: a save that waits for
    // the publish keeps what was published and what is saved the same.
    project_->publishWithCompletionHandler([self, completion = std::move(completion)](
                                               ZKProject& project, const std::optional<Error>& passError) {
        std::vector<std::string> reasons;
        if (passError)
            reasons.push_back(reasonString(*passError));
        for (const Ref<ZKPublishSubscribeAction>& action : project.publishingActions())
            if (const std::optional<Error>& error = action->lastError())
                reasons.push_back(reasonString(*error));
        if (reasons.empty()) {
            self->saveInPlace(completion);
            return;
        }
        const std::string doing = project.pubSubDirectionString().value_or(localizedString("publishing", "ZarvikModel"));
        std::string message = formatLocalized(
            localizedString(reasons.size() == 1 ? "An error occurred while %@." : "Multiple errors occurred while %@.",
                            "Localizable"),
            {doing});
        std::string informative;
        for (const std::string& reason : reasons)
            informative += (informative.empty() ? "" : "\n") + reason;
        logWarning(message + " " + informative);
        // What was published or not, the plan itself is saved unless the
        // person cancels: a failed publish never costs the edits.
        if (!self->saveDelegate_) {
            self->saveInPlace(completion);
            return;
        }
        self->saveDelegate_->askToSaveWithoutPublishing(message, informative, [self, completion](bool saveAnyway) {
            if (!saveAnyway) {
                completion(false, Error());
                return;
            }
            self->saveInPlace(completion);
        });
    });
}

void ZKDocument::saveToURL(const std::filesystem::path& path, const std::string& ofType, SaveOperation operation,
                           SaveCompletion completion)
{
    if (operation == SaveOperation::Export && ofType == ZKWebPage) {
        exportWebReport(path, ofType, std::move(completion));
        return;
    }
    auto save = [self = Ref<ZKDocument>(this), path, ofType, operation, completion] {
        Error error;
        bool saved = self->saveToURL(path, ofType, operation, &error);
        completion(saved, error);
    };
    if (operation != SaveOperation::SaveAs || !fileURL_ || project_->publishingActions().empty() || !saveDelegate_) {
        save();
        return;
    }
    saveDelegate_->askToSaveAsWithoutPublishingActions(
        localizedString("Publishing actions will not be saved.", "Localizable"),
        localizedString("Data is likely to get lost if more than one document is publishing to the same place, so the "
                        "publishing actions will not be copied into the new document.",
                        "Localizable"),
        [save, completion](bool goOn) {
            if (!goOn) {
                completion(false, Error());
                return;
            }
            save();
        });
}

void ZKDocument::exportWebReport(const std::filesystem::path& path, const std::string& ofType,
                                 SaveCompletion completion)
{
    // A web report is a folder of pages and folders; writing one replaces
    // the folder at the path. A folder that does not hold a report is
    // someone's files: it is replaced only when the person says so, and
    // then goes to the trash rather than away.
    std::error_code code;
    std::filesystem::path folder = std::filesystem::weakly_canonical(path, code);
    if (code)
        folder = path;
    auto holds = [&folder](const char* name) {
        std::error_code missing;
        return std::filesystem::exists(std::filesystem::symlink_status(folder / name, missing));
    };
    const bool isReport = holds("index.html") && holds("todos") && holds("include") && holds("calendars");
    auto save = [self = Ref<ZKDocument>(this), path, ofType, completion] {
        Error error;
        bool saved = self->saveToURL(path, ofType, SaveOperation::Export, &error);
        completion(saved, error);
    };
    if (!std::filesystem::is_directory(folder, code) || isReport) {
        save();
        return;
    }
    std::string message =
        formatLocalized(localizedString("The directory \"%@\" already exists and does not appear to be an %@.",
                                        "Localizable"),
                        {folder.filename().string(), ofType});
    std::string informative = localizedString("Overwriting an important folder will cause you to lose important "
                                              "files.  If you chose to replace it, you can find the original in the "
                                              "trash.",
                                              "Localizable");
    if (!saveDelegate_) {
        completion(false, Error(ZKErrorDomain, 0, message));
        return;
    }
    saveDelegate_->askToReplaceFolder(message, informative, [folder, save, completion](bool replace) {
        if (!replace) {
            completion(false, Error());
            return;
        }
        Error error;
        if (!moveToTrash(folder, &error)) {
            completion(false, error);
            return;
        }
        save();
    });
}

Ref<ZKDocument> ZKDocument::duplicate(Error* error)
{
    std::error_code code;
    std::string pattern = (std::filesystem::temp_directory_path(code) / "zarvik-duplicate-XXXXXX").string();
    if (code || !::mkdtemp(pattern.data())) {
        fail(error, ZKErrorDomain, 0, "The plan could not be duplicated: no temporary folder.");
        return nullptr;
    }
    std::filesystem::path folder = pattern;
    std::filesystem::path copy = folder / (std::string("copy.") + ZKZarvik2FileExtension);
    Ref<ZKDocument> duplicate;
    if (writeCopyToPath(copy, ZKZarvik2DocumentType, error)) {
        duplicate = openDocument(copy, error);
        if (duplicate) {
            duplicate->setFileURL(std::nullopt);
            for (const Ref<ZKScenarioPlaceholder>& placeholder : duplicate->project()->scenarioPlaceholders())
                if (Ref<ZKScenario> scenario = placeholder->scenarioInProject(*duplicate->project()))
                    scenario->resetUUID();
            duplicate->undoManager()->removeAllActions();
        }
    }
    std::filesystem::remove_all(folder, code);
    return duplicate;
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
    std::set<std::string> kept;
    Value names = UserDefaults::standardUserDefaults().objectForKey("BaggageFilenames");
    if (names.isArray()) {
        for (const Value& name : names.arrayValue()) {
            if (!name.isString() || !VFIsSinglePathComponent(name.stringValue()))
                continue;
            if (VFFileWrapper* member = wrapper.fileWrapperNamed(name.stringValue());
                member && kept.insert(name.stringValue()).second)
                baggage_.emplace_back(name.stringValue(), Ref<VFFileWrapper>(member));
        }
    }
    if (readMemberNames_) {
        for (const auto& [name, member] : wrapper.fileWrappers())
            if (!readMemberNames_->count(name) && kept.insert(name).second)
                baggage_.emplace_back(name, member);
    }
    readMemberNames_.reset();
}

} // namespace zk
