#include "Model/ZKScenarioArchiving.h"

#include <mutex>

namespace zk {

const char* const ZKPlanXMLNamespace = "http://www.varoworks.com/namespace/Zarvik/v2";
const char* const ZKScenarioArchivingErrorDomain = "ZKScenarioArchivingErrorDomain";

namespace {

std::mutex& archivingMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ZKScenarioArchiving>& installedArchiving()
{
    static std::shared_ptr<ZKScenarioArchiving> archiving;
    return archiving;
}

} // namespace

std::shared_ptr<ZKScenarioArchiving> ZKScenarioArchiving::shared()
{
    std::lock_guard<std::mutex> lock(archivingMutex());
    return installedArchiving();
}

void ZKScenarioArchiving::setShared(std::shared_ptr<ZKScenarioArchiving> archiving)
{
    std::lock_guard<std::mutex> lock(archivingMutex());
    installedArchiving() = std::move(archiving);
}

} // namespace zk
