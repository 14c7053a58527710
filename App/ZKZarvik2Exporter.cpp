#include "App/ZKZarvik2Exporter.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKWindowController.h"
#include "App/ZKXMLValidation.h"
#include "Model/Plan/ZKAttachmentArchiveContext.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Model/ViewState/TYPageAdornment.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Foundation/VFXMLWhitespaceBehavior.h"
#include "Platform/Foundation/XMLIdentifier.h"
#include "Platform/Unzip/VUZipArchive.h"

#include <algorithm>
#include <ctime>

namespace zk {

const char* const XMLRootElementName = "zarvik";

namespace {

constexpr double secondsPerDay = 86400;

// The class name of the action that syncs the plan with a WebDAV repository:
// a plan that has one keeps its whole change log.
constexpr const char* webDAVChangeSyncActionClassName = "ZKWebDAVChangeSyncAction";

bool validatesOnSave()
{
    return UserDefaults::standardUserDefaults().boolForKey("ValidateXMLOnSave");
}

// A diagnostic: the validator logs the outcome with its messages, and a
// schema it cannot read; data it refuses to look at (too long) is logged
// here. What is written does not depend on it.
void validate(const Data& data, const char* schemaName, const std::string& memberName)
{
    Error refused;
    if (!validateXMLData(data, schemaName, memberName, &refused) && refused.domain == ZKXMLValidationErrorDomain &&
        refused.code == ZKXMLValidationInvalidCall)
        logError(memberName + " was not validated: " + refused.localizedDescription);
}

bool isAutosave(const ZKDocument& document)
{
    const ValueDictionary& settings = document.exportSettings();
    auto setting = settings.find("isAutosave");
    return setting != settings.end() && setting->second.boolValue();
}

// Embeds the linked files of the page headers and footers and gathers every
// attachment file into a new "pageAttachments" folder (empty when there are
// none).
Ref<VFFileWrapper> gatherPageAttachments(ZKProject& project)
{
    Ref<VFFileWrapper> folder = VFFileWrapper::directory(TYPageAttachmentsFolderName);
    const Ref<TYPageAdornment>& adornment = project.pageAdornment();
    if (!adornment)
        return folder;
    adornment->importExternalFiles();
    std::set<std::string> gathered;
    ZKFolderContents files;
    adornment->gatherAttachments(gathered, files);
    for (auto& [name, contents] : files)
        folder->addRegularFile(std::move(contents), name);
    return folder;
}

// The window controllers in the order their windows are written: the
// ordered ones, then any other of the document.
std::vector<Ref<ZKWindowController>> windowControllersToWrite(const ZKDocument& document)
{
    std::vector<Ref<ZKWindowController>> windows = document.orderedWindowControllers();
    for (const Ref<ZKWindowController>& window : document.windowControllers()) {
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window);
    }
    return windows;
}

// The name of a scenario's member: the placeholder's file name, else its
// scenario identifier, else a new identifier, each with ".xml" added where
// it is made here.
std::string memberNameForPlaceholder(ZKScenarioPlaceholder& placeholder)
{
    std::string name = placeholder.filename();
    if (name.empty() && !placeholder.scenarioUUID().empty())
        name = placeholder.scenarioUUID() + ".xml";
    if (!VFIsSinglePathComponent(name))
        name = VFXMLCreateID() + ".xml";
    return name;
}

bool isWrittenExtended(const ZKProject& project)
{
    return project.writeExtendedXML();
}

} // namespace

void ZKZarvik2Exporter::registerClass()
{
    registerExporterClass([] { return Ref<ZKExporter>(make<ZKZarvik2Exporter>()); }, ZKZarvik2DocumentType);
    registerDefaultObjectValue(Value(true), "useFilters");
}

const VFXMLWhitespaceBehavior& ZKZarvik2Exporter::whitespaceBehavior()
{
    static const VFXMLWhitespaceBehavior behavior = [] {
        VFXMLWhitespaceBehavior made;
        made.setBehavior(VFXMLIgnoreWhitespace, XMLRootElementName);
        return made;
    }();
    return behavior;
}

std::optional<Data> ZKZarvik2Exporter::dataForWindowController(ZKWindowController& windowController,
                                                               VFFileWrapper* attachWrapper, Error* error)
{
    ZKDocument* document = windowController.document();
    if (!document) {
        populateError(error);
        return std::nullopt;
    }
    ZKProject& project = *document->project();
    const bool extended = isWrittenExtended(project);
    Ref<VFXMLDocument> toc = make<VFXMLDocument>(XMLRootElementName, extended ? "" : ZKPlanXMLNamespace,
                                                 whitespaceBehavior());
    if (document->savingToURL())
        toc->setUserObject(Value(document->savingToURL()->string()), "base-url");
    if (!extended)
        toc->rootElement()->setAttribute("xmlns:zknx", ZKPlanXMLNamespace);
    toc->setAttribute("file-format-version", int32_t(2));
    if (error)
        *error = Error();

    // The attachment files the texts name, gathered into the folder.
    std::vector<std::string> attachmentNames;
    if (attachWrapper) {
        for (const auto& [name, member] : attachWrapper->fileWrappers())
            if (member->isRegularFile())
                attachmentNames.push_back(name);
    }
    ZKAttachmentArchiveContext::appendXML(*toc, attachmentNames);
    ZKAttachmentArchiveContext context;

    if (const Ref<VFXMLElement>& iosState = document->iosViewState())
        toc->topElement()->appendChild(iosState);
    for (const Ref<ZKWindowController>& window : windowControllersToWrite(*document)) {
        Ref<ZKPersistentWindowState> state = window->persistentWindowState();
        if (!state)
            continue;
        toc->pushElement(ZKPersistentWindowState::xmlElementNameString);
        Error stateError;
        if (!state->writeContentsXML(*toc, &context, &stateError)) {
            if (error)
                *error = stateError;
            populateError(error);
            return std::nullopt;
        }
        toc->popElement();
    }
    toc->pushElement(ZKProject::xmlElementName());
    Error projectError;
    if (!project.writeContentsXML(*toc, &context, &projectError)) {
        if (error)
            *error = projectError;
        populateError(error);
        return std::nullopt;
    }
    toc->popElement();
    Data data = toc->xmlData();
    if (!extended && validatesOnSave())
        validate(data, "Project", "__TOC.xml");
    return data;
}

Ref<VFFileWrapper> ZKZarvik2Exporter::fileWrapperForWindowController(ZKWindowController& windowController)
{
    ZKDocument* document = windowController.document();
    if (!document)
        return nullptr;
    ZKProject& project = *document->project();
    const bool extended = isWrittenExtended(project);

    // The table of contents takes its name first, before any other member.
    Ref<VFFileWrapper> package = VFFileWrapper::directory();
    package->addRegularFile({}, "__TOC.xml");
    Ref<VFFileWrapper> pageAttachments = gatherPageAttachments(project);
    if (!pageAttachments->fileWrappers().empty())
        package->addFileWrapper(pageAttachments);

    const bool autosave = isAutosave(*document);
    for (const Ref<ZKScenarioPlaceholder>& placeholder : project.scenarioPlaceholders()) {
        Error scenarioError;
        std::optional<Data> xml = placeholder->xmlDataWithError(&scenarioError, nullptr, document->savingToURL(),
                                                                project);
        if (!xml)
            return nullptr;
        std::string name = memberNameForPlaceholder(*placeholder);
        if (!extended && validatesOnSave())
            validate(*xml, "Scenario", name);
        placeholder->setFilename(package->addRegularFile(std::move(*xml), name));
    }

    bool syncsWithRepository = false;
    for (const Ref<ZKPublishSubscribeAction>& action : project.publishingActions()) {
        syncsWithRepository = syncsWithRepository || action->className() == webDAVChangeSyncActionClassName;
        if (std::optional<Data> cached = action->cachedData())
            package->addRegularFile(std::move(*cached), action->uuid() + ".plist");
    }

    Ref<ZKScenario> editing = windowController.editingScenario();
    if (const std::optional<Data>& unread = document->unreadChangeLog()) {
        // The history that could not be read goes back as it came.
        package->addRegularFile(*unread, "__changelog.xml");
    } else if (editing) {
        if (!syncsWithRepository)
            editing->truncateChangeLogs(SystemDate::now().dateByAddingTimeInterval(-2 * secondsPerDay));
        if (Ref<VFXMLDocument> log = editing->generateChangeLogDataIfModifiedSince(std::nullopt, false, autosave)) {
            Data data = log->xmlData();
            if (validatesOnSave())
                validate(data, "ChangeLog", "__changelog.xml");
            package->addRegularFile(std::move(data), "__changelog.xml");
        }
    }

    document->addBaggageToWrapper(*package);

    std::optional<Data> toc = dataForWindowController(windowController, pageAttachments.get(), nullptr);
    if (!toc)
        return nullptr;
    package->removeFileWrapper("__TOC.xml");
    package->addRegularFile(std::move(*toc), "__TOC.xml");
    return package;
}

std::optional<Data> ZKZarvik2Exporter::zipDataForDocument(ZKDocument& document, Error* error)
{
    VUZipArchive zip;
    const SystemDate now = SystemDate::now();
    Ref<ZKWindowController> window = document.frontWindowController();
    ZKProject& project = *document.project();
    const std::filesystem::path baseURL = document.savingToURL().value_or("wrapper.zip");

    for (const Ref<ZKScenarioPlaceholder>& placeholder : project.scenarioPlaceholders()) {
        std::optional<Data> xml = placeholder->xmlDataWithError(error, nullptr, baseURL, project);
        if (!xml)
            return std::nullopt;
        std::string name = memberNameForPlaceholder(*placeholder);
        placeholder->setFilename(name);
        if (!zip.appendData(*xml, name, now, error))
            return std::nullopt;
    }
    for (const Ref<ZKPublishSubscribeAction>& action : project.publishingActions()) {
        if (std::optional<Data> cached = action->cachedData())
            zip.appendData(*cached, action->uuid() + ".plist", now, nullptr);
    }
    Ref<VFFileWrapper> pageAttachments = gatherPageAttachments(project);
    std::optional<Data> toc = dataForWindowController(*window, pageAttachments.get(), error);
    if (!toc)
        return std::nullopt;
    if (!pageAttachments->fileWrappers().empty())
        zip.appendFolder(*pageAttachments, std::string(TYPageAttachmentsFolderName) + "/", now, nullptr);
    if (!zip.appendData(*toc, "__TOC.xml", now, error))
        return std::nullopt;
    if (const std::optional<Data>& unread = document.unreadChangeLog()) {
        if (!zip.appendData(*unread, "__changelog.xml", now, error))
            return std::nullopt;
    } else if (Ref<ZKScenario> editing = window->editingScenario()) {
        if (Ref<VFXMLDocument> log =
                editing->generateChangeLogDataIfModifiedSince(std::nullopt, false, isAutosave(document)))
            if (!zip.appendData(log->xmlData(), "__changelog.xml", now, error))
                return std::nullopt;
    }
    return zip.close(error);
}

bool ZKZarvik2Exporter::populateError(Error* error)
{
    if (error) {
        Error made(ZKErrorDomain, 8, "Unable to create XML archive.");
        if (error->isSet())
            made.userInfo["NSUnderlyingError"] = error->description();
        *error = made;
    }
    return false;
}

} // namespace zk
