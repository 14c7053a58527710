#include "App/ZKZarvik2Importer.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKWindowController.h"
#include "App/ZKZarvik2Exporter.h"
#include "Model/ZKCurrency.h"
#include "Model/ZKProject.h"
#include "Model/ZKPublishSubscribeAction.h"
#include "Model/ZKScenario.h"
#include "Model/ZKScenarioArchiving.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Unzip/VUUnzipArchive.h"

namespace zk {

namespace {

// The next child's saved window states, in order.
std::vector<Ref<VFXMLElement>> readWindowStates(VFXMLCursor& cursor)
{
    std::vector<Ref<VFXMLElement>> states;
    while (cursor.openNextChildElementNamed("window")) {
        states.push_back(cursor.currentElement());
        cursor.closeElement();
    }
    return states;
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
// ends in front.
void addWindowControllers(ZKDocument& document, const std::vector<Ref<VFXMLElement>>& states)
{
    Ref<ZKScenario> actual = document.project()->actualScenario();
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        Ref<ZKWindowController> window = make<ZKWindowController>();
        window->setPersistentWindowState(*it);
        window->setEditingScenario(actual);
        document.addWindowController(window);
    }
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
        return populateError(error, fromFileWrapper);
    Ref<VFXMLDocument> toc =
        VFXMLDocument::withData(tocMember->regularFileContents(), nullptr, ZKZarvik2Exporter::whitespaceBehavior());
    if (!toc || toc->rootElement()->name() != XMLRootElementName)
        return populateError(error, fromFileWrapper);
    if (std::optional<std::string> xmlns = toc->rootElement()->attributeNamed("xmlns");
        xmlns && *xmlns != ZKPlanXMLNamespace)
        return populateError(error, fromFileWrapper);

    VFXMLCursor cursor = toc->cursor();
    document.setFileFormatVersion(VFXMLIntValue(cursor.attributeNamed("file-format-version").value_or("0")));
    document.setIosViewState(readIosViewState(cursor));
    std::vector<Ref<VFXMLElement>> states = readWindowStates(cursor);

    ZKProject& project = *document.project();
    if (cursor.openNextChildElementNamed(ZKProject::xmlElementName())) {
        bool read = project.readContentsXML(cursor, fromFileWrapper, nullptr, error);
        cursor.closeElement();
        if (!read)
            return false;
    }
    if (project.scenarioPlaceholders().empty())
        return populateError(error, fromFileWrapper);

    loadCachedActionData(project, [&](const std::string& name) -> std::optional<Data> {
        VFFileWrapper* member = fromFileWrapper.fileWrapperNamed(name);
        if (!member || !member->isRegularFile())
            return std::nullopt;
        return member->regularFileContents();
    });

    Ref<ZKScenario> actual = project.actualScenario();
    if (!actual)
        return populateError(error, fromFileWrapper);
    if (project.isSubscribedToServerDocument())
        actual->setIsTrackingChanges(true);
    if (VFFileWrapper* log = fromFileWrapper.fileWrapperNamed("__changelog.xml"); log && log->isRegularFile()) {
        // A log that cannot be read does not keep the plan from opening.
        if (Ref<VFXMLDocument> logDocument = VFXMLDocument::withData(log->regularFileContents(), nullptr))
            actual->loadChangeLogData(logDocument, nullptr);
    }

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
    Ref<VUUnzipArchive> zip = VUUnzipArchive::archiveWithData(fromZipData, error);
    if (!zip)
        return false;
    std::optional<Data> tocData = zip->dataForEntryNamed("__TOC.xml", error);
    if (!tocData)
        return false;
    Ref<VFXMLDocument> toc = VFXMLDocument::withData(*tocData, error, ZKZarvik2Exporter::whitespaceBehavior());
    if (!toc)
        return false;

    VFXMLCursor cursor = toc->cursor();
    document.setFileFormatVersion(VFXMLIntValue(cursor.attributeNamed("file-format-version").value_or("0")));
    document.setIosViewState(readIosViewState(cursor));
    std::vector<Ref<VFXMLElement>> states = readWindowStates(cursor);

    ZKProject& project = *document.project();
    if (!cursor.openNextChildElementNamed(ZKProject::xmlElementName()))
        return fail(error, ZKErrorDomain, 0, "The plan archive holds no project.");
    bool read = project.readContentsXML(
        cursor, [&](const std::string& name, Error* memberError) { return zip->dataForEntryNamed(name, memberError); },
        nullptr, error);
    cursor.closeElement();
    if (!read)
        return false;

    loadCachedActionData(project, [&](const std::string& name) -> std::optional<Data> {
        if (!zip->entryNamed(name))
            return std::nullopt;
        return zip->dataForEntryNamed(name, nullptr);
    });

    Ref<ZKScenario> actual = project.actualScenario();
    if (!actual)
        return fail(error, ZKErrorDomain, 0, "The plan archive holds no scenario.");
    if (project.isSubscribedToServerDocument())
        actual->setIsTrackingChanges(true);
    std::optional<Data> logData = zip->dataForEntryNamed("__changelog.xml", error);
    if (!logData)
        return false;
    Ref<VFXMLDocument> log = VFXMLDocument::withData(*logData, error);
    if (!log || !actual->loadChangeLogData(log, error))
        return false;

    document.setFileType(ZKZarvik2DocumentType);
    giveLocaleCurrencyWhenNone(project);
    addWindowControllers(document, states);
    return true;
}

bool ZKZarvik2Importer::populateError(Error* error, const VFFileWrapper& forFileWrapper)
{
    if (error) {
        *error = Error(ZKErrorDomain, 0,
                       "File " + forFileWrapper.filename() + " does not appear to contain valid Zarvik data.");
        error->userInfo["NSErrorFailingURLStringKey"] = "file://" + forFileWrapper.filename();
    }
    return false;
}

} // namespace zk
