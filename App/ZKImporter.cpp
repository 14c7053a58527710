#include "App/ZKImporter.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKRegistryFill.h"
#include "App/ZKWindowController.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <map>
#include <mutex>

namespace zk {

namespace {

std::map<std::string, ZKImporter::Factory>& importerTypeMap()
{
    static std::map<std::string, ZKImporter::Factory> map;
    return map;
}

std::once_flag& importerFill()
{
    static std::once_flag once;
    return once;
}

} // namespace

void ZKImporter::registerImporterClass(Factory factory, const std::string& forTypeName)
{
    importerTypeMap()[forTypeName] = std::move(factory);
}

Ref<ZKImporter> ZKImporter::importerForFileType(const std::string& typeName)
{
    std::call_once(importerFill(), [] {
        for (void (*registerReader)() : importerRegistrations())
            registerReader();
    });
    auto it = importerTypeMap().find(typeName);
    return it == importerTypeMap().end() ? nullptr : it->second();
}

bool ZKImporter::loadIntoDocument(ZKDocument& document, const VFFileWrapper& fromFileWrapper, Error* error)
{
    Ref<ZKScenario> scenario = createSingleDefaultScenarioForDocument(document, fromFileWrapper);
    std::optional<Data> data = loadDataFromFileWrapper(fromFileWrapper, document);
    bool ok = loadIntoScenario(*scenario, data, document, error);
    if (ok)
        postprocessLoadedScenario(*scenario, document);
    return ok;
}

bool ZKImporter::loadIntoScenario(ZKScenario& scenario, const std::optional<Data>& fromData, ZKDocument&,
                                  Error* error)
{
    return loadIntoScenario(scenario, fromData, error);
}

Ref<ZKScenario> ZKImporter::createSingleDefaultScenarioForDocument(ZKDocument& document, const VFFileWrapper&)
{
    ZKProject& project = *document.project();
    std::vector<Ref<ZKScenarioPlaceholder>> placeholders = project.scenarioPlaceholders();
    for (auto it = placeholders.rbegin(); it != placeholders.rend(); ++it)
        project.removeScenarioPlaceholder(*it);
    for (const Ref<ZKWindowController>& window : document.windowControllers())
        window->setEditingScenario(nullptr);
    Ref<ZKScenario> scenario = make<ZKScenario>();
    scenario->setIsLoading(true);
    scenario->taskDifferenceEngine()->setIsLoading(true);
    scenario->resourceDifferenceEngine()->setIsLoading(true);
    project.addScenario(scenario);
    return scenario;
}

std::optional<Data> ZKImporter::loadDataFromFileWrapper(const VFFileWrapper& fileWrapper, ZKDocument&)
{
    if (!fileWrapper.isRegularFile())
        return std::nullopt;
    return fileWrapper.regularFileContents();
}

void ZKImporter::postprocessLoadedScenario(ZKScenario& scenario, ZKDocument& inDocument)
{
    scenario.setIsLoading(false);
    scenario.taskDifferenceEngine()->setIsLoading(false);
    scenario.resourceDifferenceEngine()->setIsLoading(false);
    for (const Ref<ZKWindowController>& window : inDocument.windowControllers())
        window->setEditingScenario(Ref<ZKScenario>(&scenario));
    inDocument.updateChangeCountDone();
    inDocument.setFileType(ZKZarvik2DocumentType);
}

Ref<ZKDocument> ZKImporter::documentFromLocation(const std::filesystem::path& url, const std::string& ofType,
                                                 Error* error)
{
    Ref<VFFileWrapper> wrapper = VFFileWrapper::readFromPath(url, error);
    if (!wrapper)
        return nullptr;
    if (!displayUIForFileWrapper(*wrapper, ofType, error))
        return nullptr;
    Ref<ZKDocument> document = make<ZKDocument>();
    document->setFileURL(url);
    document->setImporter(Ref<ZKImporter>(this));
    if (!document->readFromFileWrapper(*wrapper, ofType, error))
        return nullptr;
    return document;
}

} // namespace zk
