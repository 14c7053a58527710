#include "App/ZKZarvik2Importer.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKWindowController.h"
#include "App/ZKZarvik2Exporter.h"
#include "Model/Plan/ZKAttachmentArchiveContext.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioArchiving.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Model/ViewState/TYPageAdornment.h"
#include "Model/ViewState/ZKPersistentWindowState.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Unzip/VUUnzipArchive.h"

#include <set>
#include <string>

namespace zk {

namespace {

using WindowStates = std::vector<Ref<ZKPersistentWindowState>>;

// The saved window states of the next "window" children, in order; false
// when one of them cannot be read.
bool readWindowStates(VFXMLCursor& cursor, ZKAttachmentArchiveContext& context, WindowStates& states)
{
    while (cursor.openNextChildElementNamed(ZKPersistentWindowState::xmlElementNameString)) {
        Ref<ZKPersistentWindowState> state = make<ZKPersistentWindowState>();
        const bool read = state->readContentsXML(cursor, &context, nullptr);
        cursor.closeElement();
        if (!read)
            return false;
        states.push_back(state);
    }
    return true;
}

bool nextChildIsAttachments(const VFXMLCursor& cursor)
{
    Ref<VFXMLElement> next = cursor.peekNextChildElement();
    return next && next->name() == ZKAttachmentArchiveContext::xmlElementName;
}

// The regular files of a package's "pageAttachments" folder, by name.
ZKFolderContents filesOfFolder(const VFFileWrapper* folder)
{
    ZKFolderContents files;
    if (!folder || !folder->isDirectory())
        return files;
    for (const auto& [name, member] : folder->fileWrappers()) {
        if (member->isRegularFile())
            files.emplace(name, member->regularFileContents());
    }
    return files;
}

// The zip entries "pageAttachments/<name>" by name. Entries below a deeper
// folder, or with an empty name, are passed over: a page attachment's name
// is one path component.
ZKFolderContents filesOfZipFolder(const VUUnzipArchive& zip)
{
    const std::string prefix = std::string(TYPageAttachmentsFolderName) + "/";
    ZKFolderContents files;
    for (const VUUnzipArchive::Entry& entry : zip.entries()) {
        if (entry.isDirectory || entry.name.rfind(prefix, 0) != 0)
            continue;
        std::string name = entry.name.substr(prefix.size());
        if (!ZKIsSinglePathComponent(name))
            continue;
        if (std::optional<Data> contents = zip.dataForEntry(entry, nullptr))
            files.emplace(std::move(name), std::move(*contents));
    }
    return files;
}

Ref<VFXMLElement> readIosViewState(VFXMLCursor& cursor)
{
    if (!cursor.openNextChildElementNamed("ipad-state"))
        return nullptr;
    Ref<VFXMLElement> state = cursor.currentElement();
    cursor.closeElement();
    return state;
}

void loadCachedActionData(ZKProject& project, const std::function<std::optional<Data>(const std::string&)>& member)
{
    for (const Ref<ZKPublishSubscribeAction>& action : project.publishingActions()) {
        if (std::optional<Data> data = member(action->uuid() + ".plist"))
            action->loadCachedData(*data);
    }
}

// Windows of the states, front (the first written) last added, so that it
// ends in front. Each applies its state as it is added.
void addWindowControllers(ZKDocument& document, const WindowStates& states)
{
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        Ref<ZKWindowController> window = make<ZKWindowController>();
        window->setPersistentWindowState(*it);
        document.addWindowController(window);
    }
}

// Loads the change log into the actual scenario. A log that cannot be read
// does not keep the plan from opening: the user is told, and its bytes are
// kept so that a save writes them back rather than an empty history.
void loadChangeLog(ZKDocument& document, ZKScenario& actual, const Data& bytes)
{
    Error logError;
    Ref<VFXMLDocument> log = ZKPlanXMLDocumentWithData(bytes, &logError);
    if (log && actual.loadChangeLogData(log, &logError))
        return;
    std::string reason = logError.localizedDescription;
    while (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    logWarning("The plan's change log (__changelog.xml) could not be read: " + reason +
               ". It is kept as it is; changes made now are not added to it.");
    document.setUnreadChangeLog(bytes);
}

// The actual scenario, loaded now so that a scenario that cannot be read
// gives its reason.
Ref<ZKScenario> loadActualScenario(ZKProject& project, Error* error)
{
    Ref<ZKScenarioPlaceholder> placeholder = project.actualScenarioPlaceholder();
    if (!placeholder)
        return nullptr;
    return placeholder->scenarioInProject(project, error);
}

// The names of the members a table of contents makes the reader take: the
// table itself, the change log, the page attachments, each scenario's file
// and each action's cached data.
std::set<std::string> memberNamesRead(const VFXMLDocument& toc, const ZKProject& project)
{
    std::set<std::string> names{"__TOC.xml", "__changelog.xml", TYPageAttachmentsFolderName};
    if (Ref<VFXMLElement> projectElement = toc.rootElement()->firstChildNamed(ZKProject::xmlElementName())) {
        for (const VFXMLChild& child : projectElement->children()) {
            if (!child.isElement() || child.element()->name() != ZKScenario::xmlElementName())
                continue;
            const std::string filename = child.element()->attributeNamed("filename").value_or(std::string());
            names.insert(filename.empty() ? child.element()->attributeNamed("name").value_or(std::string()) + ".xml"
                                          : filename);
        }
    }
    for (const Ref<ZKPublishSubscribeAction>& action : project.publishingActions())
        names.insert(action->uuid() + ".plist");
    return names;
}

void giveLocaleCurrencyWhenNone(ZKProject& project)
{
    if (!project.selectedCurrency())
        project.setSelectedCurrency(ZKCurrency::currencyForCurrentLocale());
}

} // namespace

void ZKZarvik2Importer::registerClass()
{
    registerImporterClass([] { return Ref<ZKImporter>(make<ZKZarvik2Importer>()); }, ZKZarvik2DocumentType);
}

bool ZKZarvik2Importer::loadIntoDocument(ZKDocument& document, const VFFileWrapper& fromFileWrapper, Error* error)
{
    // A plan saved as one zip file rather than a package folder.
    if (fromFileWrapper.isRegularFile())
        return loadIntoDocument(document, fromFileWrapper.regularFileContents(), error);

    VFFileWrapper* tocMember = fromFileWrapper.fileWrapperNamed("__TOC.xml");
    if (!tocMember || !tocMember->isRegularFile())
        return populateError(error, fromFileWrapper, "it holds no table of contents (__TOC.xml)");
    Error tocError;
    Ref<VFXMLDocument> toc = ZKPlanXMLDocumentWithData(tocMember->regularFileContents(), &tocError,
                                                       ZKZarvik2Exporter::whitespaceBehavior());
    if (!toc)
        return populateError(error, fromFileWrapper, "__TOC.xml " + tocError.localizedDescription);
    if (toc->rootElement()->name() != XMLRootElementName)
        return populateError(error, fromFileWrapper,
                             "__TOC.xml starts with <" + toc->rootElement()->name() + ">, not <" +
                                 XMLRootElementName + ">");
    if (std::optional<std::string> xmlns = toc->rootElement()->attributeNamed("xmlns");
        xmlns && *xmlns != ZKPlanXMLNamespace)
        return populateError(error, fromFileWrapper, "__TOC.xml is of another namespace (\"" + *xmlns + "\")");

    VFXMLCursor cursor = toc->cursor();
    document.setFileFormatVersion(VFXMLIntValue(cursor.attributeNamed("file-format-version").value_or("0")));
    ZKAttachmentArchiveContext context;
    if (nextChildIsAttachments(cursor))
        context.readXML(cursor, filesOfFolder(fromFileWrapper.fileWrapperNamed(TYPageAttachmentsFolderName)));
    document.setIosViewState(readIosViewState(cursor));
    WindowStates states;
    if (!readWindowStates(cursor, context, states))
        return false;

    ZKProject& project = *document.project();
    if (cursor.openNextChildElementNamed(ZKProject::xmlElementName())) {
        bool read = project.readContentsXML(cursor, fromFileWrapper, &context, error);
        cursor.closeElement();
        if (!read)
            return false;
    }
    if (project.scenarioPlaceholders().empty())
        return populateError(error, fromFileWrapper, "its table of contents lists no scenario");

    loadCachedActionData(project, [&](const std::string& name) -> std::optional<Data> {
        VFFileWrapper* member = fromFileWrapper.fileWrapperNamed(name);
        if (!member || !member->isRegularFile())
            return std::nullopt;
        return member->regularFileContents();
    });

    Error scenarioError;
    Ref<ZKScenario> actual = loadActualScenario(project, &scenarioError);
    if (!actual)
        return populateError(error, fromFileWrapper,
                             scenarioError.isSet() ? scenarioError.localizedDescription
                                                   : std::string("its actual scenario cannot be read"));
    if (project.isSubscribedToServerDocument())
        actual->setIsTrackingChanges(true);
    if (VFFileWrapper* log = fromFileWrapper.fileWrapperNamed("__changelog.xml"); log && log->isRegularFile())
        loadChangeLog(document, *actual, log->regularFileContents());
    document.setReadMemberNames(memberNamesRead(*toc, project));

    document.setFileType(ZKZarvik2DocumentType);
    giveLocaleCurrencyWhenNone(project);

    if (document.isLoadingFromTemplate()) {
        if (!actual->hasGenericDates()) {
            actual->setIsLoading(true);
            actual->setHasGenericDates(true);
            actual->setHasGenericDates(false);
            actual->setIsLoading(false);
        }
        actual->resetUUID();
    }

    if (!document.windowControllers().empty()) {
        for (const Ref<ZKWindowController>& window : document.windowControllers()) {
            Ref<ZKScenario> comparison = window->comparisonScenario();
            std::string comparisonId = comparison ? comparison->scenarioUUID() : std::string();
            window->setEditingScenario(actual);
            window->setComparisonScenario(comparisonId.empty() ? nullptr : project.scenarioWithId(comparisonId));
        }
    } else {
        addWindowControllers(document, states);
    }

    if (!document.isImportingToGibberize() && project.subscribeRefreshMinutes() != 0)
        project.performAutoUpdateSubscriptions();
    return true;
}

bool ZKZarvik2Importer::loadIntoDocument(ZKDocument& document, const Data& fromZipData, Error* error)
{
    // No member of a plan is larger than the XML reader takes.
    Ref<VUUnzipArchive> zip = VUUnzipArchive::archiveWithData(fromZipData, error, VFXMLDocument::maximumDataSize);
    if (!zip)
        return false;
    std::optional<Data> tocData = zip->dataForEntryNamed("__TOC.xml", error);
    if (!tocData)
        return false;
    Error tocError;
    Ref<VFXMLDocument> toc = ZKPlanXMLDocumentWithData(*tocData, &tocError, ZKZarvik2Exporter::whitespaceBehavior());
    if (!toc)
        return fail(error, ZKErrorDomain, 0,
                    "The plan archive's table of contents cannot be read: __TOC.xml " + tocError.localizedDescription);

    VFXMLCursor cursor = toc->cursor();
    document.setFileFormatVersion(VFXMLIntValue(cursor.attributeNamed("file-format-version").value_or("0")));
    ZKAttachmentArchiveContext context;
    if (nextChildIsAttachments(cursor))
        context.readXML(cursor, filesOfZipFolder(*zip));
    document.setIosViewState(readIosViewState(cursor));
    WindowStates states;
    if (!readWindowStates(cursor, context, states))
        return false;

    ZKProject& project = *document.project();
    if (!cursor.openNextChildElementNamed(ZKProject::xmlElementName()))
        return fail(error, ZKErrorDomain, 0, "The plan archive holds no project.");
    bool read = project.readContentsXML(
        cursor, [&](const std::string& name, Error* memberError) { return zip->dataForEntryNamed(name, memberError); },
        &context, error);
    cursor.closeElement();
    if (!read)
        return false;

    loadCachedActionData(project, [&](const std::string& name) -> std::optional<Data> {
        if (!zip->entryNamed(name))
            return std::nullopt;
        return zip->dataForEntryNamed(name, nullptr);
    });

    Error scenarioError;
    Ref<ZKScenario> actual = loadActualScenario(project, &scenarioError);
    if (!actual)
        return fail(error, ZKErrorDomain, 0,
                    scenarioError.isSet() ? "The plan archive's scenario cannot be read: " +
                                                scenarioError.localizedDescription
                                          : std::string("The plan archive holds no scenario."));
    if (project.isSubscribedToServerDocument())
        actual->setIsTrackingChanges(true);
    // A plan without a change log opens with an empty history.
    if (zip->entryNamed("__changelog.xml")) {
        Error logError;
        if (std::optional<Data> logData = zip->dataForEntryNamed("__changelog.xml", &logError))
            loadChangeLog(document, *actual, *logData);
        else
            return fail(error, ZKErrorDomain, 0,
                        "The plan archive's change log cannot be read: " + logError.localizedDescription);
    }

    document.setFileType(ZKZarvik2DocumentType);
    giveLocaleCurrencyWhenNone(project);
    addWindowControllers(document, states);
    return true;
}

bool ZKZarvik2Importer::populateError(Error* error, const VFFileWrapper& forFileWrapper, const std::string& reason)
{
    if (error) {
        std::string why = reason;
        while (!why.empty() && why.back() == '.')
            why.pop_back();
        *error = Error(ZKErrorDomain, 0,
                       "File " + forFileWrapper.filename() + " does not appear to contain valid Zarvik data" +
                           (why.empty() ? std::string(".") : ": " + why + "."));
        error->userInfo["NSErrorFailingURLStringKey"] = "file://" + forFileWrapper.filename();
    }
    return false;
}

} // namespace zk
