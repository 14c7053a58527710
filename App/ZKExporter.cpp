#include "App/ZKExporter.h"

#include "App/ZKDocumentTypes.h"
#include "App/ZKRegistryFill.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <map>
#include <memory>

namespace zk {

namespace {

struct ExporterRegistry {
    // Absent until the first lookup.
    std::unique_ptr<std::map<std::string, ZKExporter::Factory>> typeMap;
    ValueDictionary defaults;
};

ExporterRegistry& registry()
{
    static ExporterRegistry shared;
    return shared;
}

} // namespace

void ZKExporter::registerExporterClass(Factory factory, const std::string& forTypeName)
{
    if (registry().typeMap)
        (*registry().typeMap)[forTypeName] = std::move(factory);
}

void ZKExporter::registerDefaultObjectValue(const Value& value, const std::string& forExportControlSetting)
{
    registry().defaults[forExportControlSetting] = value;
}

ValueDictionary& ZKExporter::defaultExportControlSettings()
{
    return registry().defaults;
}

std::vector<std::string> ZKExporter::recognizedFileTypes()
{
    std::vector<std::string> types;
    if (registry().typeMap)
        for (const auto& [name, factory] : *registry().typeMap)
            types.push_back(name);
    return types;
}

Ref<ZKExporter> ZKExporter::exporterForFileType(const std::string& typeName)
{
    if (!registry().typeMap) {
        registry().typeMap = std::make_unique<std::map<std::string, Factory>>();
        for (void (*registerWriter)() : exporterRegistrations())
            registerWriter();
    }
    auto it = registry().typeMap->find(typeName);
    if (it == registry().typeMap->end())
        return nullptr;
    Ref<ZKExporter> exporter = it->second();
    if (exporter)
        exporter->setExportType(typeName);
    return exporter;
}

bool ZKExporter::touchExportURL(const std::string& path, Error* error)
{
    return VFFileWrapper::regularFile({})->writeToPath(path, error);
}

std::optional<Data> ZKExporter::dataForWindowController(ZKWindowController&, Error* error)
{
    fail(error, "Zarvik", 0, "The exporter for \"" + exportType_ + "\" writes no flat file");
    return std::nullopt;
}

void ZKExporter::setExportControlSettings(const ValueDictionary& settings)
{
    exportControlSettings_ = registry().defaults;
    for (const auto& [key, value] : settings)
        exportControlSettings_[key] = value;
}

} // namespace zk
