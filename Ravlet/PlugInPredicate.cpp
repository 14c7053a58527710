#include "Ravlet/PlugInPredicate.h"

#include "Platform/Foundation/Bundle.h"

namespace zk::Ravlet {

bool PlugInPredicate::isPlugInURL(const std::filesystem::path& url) const
{
    std::string extension = url.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // Every extension has a type (plain data at worst), so the type is
    // always determined.
    return isPlugInFileType(UTI::forPathExtension(extension).identifier());
}

Ref<PlugInUTIPredicate> PlugInUTIPredicate::applicationDefaultPluginPredicate()
{
    std::vector<UTI> types;
    const zk::Value* list = Bundle::mainBundle()->objectForInfoDictionaryKey("RVLPlugInFileTypes");
    if (list && list->isArray()) {
        for (const zk::Value& element : list->arrayValue()) {
            if (!element.isString()) {
                types.clear();
                break;
            }
            types.emplace_back(element.stringValue());
        }
    }
    return make<PlugInUTIPredicate>(std::move(types));
}

std::vector<UTI> PlugInUTIPredicate::loadablePlugInFileTypes()
{
    return {UTI("com.varoworks.frameworks.ravlet.simple-plugin"),
            UTI("com.varoworks.frameworks.ravlet.compressed-simple-plugin"),
            UTI("com.varoworks.frameworks.ravlet.plugin"), UTI::zip()};
}

bool PlugInUTIPredicate::isPlugInFileType(const std::string& fileType) const
{
    return UTI(fileType).conformsToAny(fileTypes_);
}

PlugInPredicate::PackageFilter PlugInUTIPredicate::makePathExtensionToIsPackageFilter() const
{
    return VFIsPackageWithKnownPackageExtensions({});
}

std::string PlugInUTIPredicate::description() const
{
    std::string joined;
    for (const UTI& type : fileTypes_)
        joined += (joined.empty() ? "" : ", ") + type.identifier();
    return "<UTI in [" + joined + "]>";
}

} // namespace zk::Ravlet
