#include "App/Program/PlanFileTypes.h"

#include "App/ZKDocumentTypes.h"
#include "Ravlet/API/FileType.h"
#include "Ravlet/API/UniformType.h"

#include <memory>

namespace zk {

void registerPlanFileTypesForScripts()
{
    using Ravlet::UTI;
    // A plan is a package (a folder, or its zip form) of the plan's files.
    UTI::declare({ZKZarvik2DocumentType, "Zarvik plan", {ZKZarvik2FileExtension}, {"com.apple.package", "public.content"}});
    UTI::declare({ZKZarvikDocumentType, "Zarvik 1 plan", {ZKZarvikFileExtension}, {"com.apple.package", "public.content"}});

    auto types = std::make_shared<Ravlet::DocumentFileTypes>();
    types->readableTypes = {UTI(ZKZarvik2DocumentType), UTI(ZKZarvikDocumentType)};
    types->writableTypes = {UTI(ZKZarvik2DocumentType)};
    Ravlet::DocumentFileTypes::setMain(std::move(types));
}

} // namespace zk
