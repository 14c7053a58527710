#include "Model/Plan/ZKScenarioArchiving.h"

#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <mutex>

namespace zk {

const char* const ZKPlanXMLNamespace = "http://www.varoworks.com/namespace/Zarvik/v2";
const char* const ZKScenarioArchivingErrorDomain = "ZKScenarioArchivingErrorDomain";

Ref<VFXMLDocument> ZKPlanXMLDocumentWithData(const Data& data, Error* error,
                                             VFXMLWhitespaceBehavior whitespaceBehavior)
{
    Ref<VFXMLDocument> document = VFXMLDocument::withData(data, error, std::move(whitespaceBehavior));
    if (document && document->documentTypeLine() != 0) {
        fail(error, VFXMLErrorDomain, VFXMLParseError,
             "line " + std::to_string(document->documentTypeLine()) +
                 ": the document declares a document type, which plan files do not have.");
        return nullptr;
    }
    return document;
}

namespace {

std::mutex& archivingMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The scenario's own XML element, as every plan document stores it.
class ScenarioElementArchiving final : public ZKScenarioArchiving {
public:
    bool readContentsXML(ZKScenario& scenario, VFXMLCursor& cursor, Error* error) override
    {
        return scenario.readContentsXML(cursor, nullptr, error);
    }
    bool writeContentsXML(ZKScenario& scenario, VFXMLDocument& document, const std::set<int64_t>* taskIds,
                          Error* error) override
    {
        return scenario.writeContentsXML(document, taskIds, nullptr, error);
    }
};

// Installed on first use, so that no caller has to remember to.
std::shared_ptr<ZKScenarioArchiving>& installedArchiving()
{
    static std::shared_ptr<ZKScenarioArchiving> archiving = std::make_shared<ScenarioElementArchiving>();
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
    installedArchiving() = archiving ? std::move(archiving) : std::make_shared<ScenarioElementArchiving>();
}

} // namespace zk
