#include "App/ZKZarvikExporter.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKLegacyPlanFile.h"
#include "App/ZKWindowController.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <system_error>

namespace zk {

ValueDictionary ZKZarvikExporter::contentsDictionaryForWindow(ZKProject& project, const ZKLegacyExportWindow& window)
{
    ZKLegacyArchive archive(project);
    archive.setIoDelegate(window.ioDelegate);
    ValueDictionary dict = archive.archivePropertyList(window.displayProperties);
    if (window.editingScenario) {
        const ZKLegacyArchive::TaskSet* tasks = window.filteredTasks ? &*window.filteredTasks : nullptr;
        for (auto& [key, value] :
             archive.scenarioArchivePropertyList(*window.editingScenario, window.comparisonScenario.get(), tasks))
            dict[key] = std::move(value);
    }
    ValueDictionary labels;
    if (window.timelineTaskBarLabels) {
        labels["Timeline View"] = Value(*window.timelineTaskBarLabels);
        if (window.ganttTaskBarLabels)
            labels["Gantt View"] = Value(*window.ganttTaskBarLabels);
    }
    dict["taskBarLabels"] = Value(std::move(labels));
    return dict;
}

std::optional<Data> ZKZarvikExporter::dataForWindow(ZKProject& project, const ZKLegacyExportWindow& window,
                                                    Error* error)
{
    return xmlPropertyListData(Value(contentsDictionaryForWindow(project, window)), error);
}

bool ZKZarvikExporter::writePackage(ZKProject& project, const ZKLegacyExportWindow& window,
                                    const std::filesystem::path& path, Error* error)
{
    std::optional<Data> data = dataForWindow(project, window, error);
    if (!data)
        return false;
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (code)
        return fail(error, ZKErrorDomain, 0, "The folder \"" + path.string() + "\" could not be made.");
    // Written beside under a fresh name and then renamed, so a failed write
    // keeps the old plan.
    return VFFileWrapper::regularFile(std::move(*data))->writeToPath(path / ZKLegacyContentsFileName, error);
}

void ZKZarvikExporter::registerClass()
{
    registerExporterClass([] { return Ref<ZKExporter>(make<ZKZarvikExporter>()); }, ZKZarvikDocumentType);
}

Ref<VFFileWrapper> ZKZarvikExporter::fileWrapperForWindowController(ZKWindowController& windowController)
{
    ZKDocument* document = windowController.document();
    if (!document)
        return nullptr;
    ZKLegacyExportWindow window;
    window.editingScenario = windowController.editingScenario();
    window.comparisonScenario = windowController.comparisonScenario();
    std::optional<Data> data = dataForWindow(*document->project(), window, nullptr);
    if (!data)
        return nullptr;
    Ref<VFFileWrapper> package = VFFileWrapper::directory();
    package->addRegularFile(std::move(*data), ZKLegacyContentsFileName);
    return package;
}

} // namespace zk
