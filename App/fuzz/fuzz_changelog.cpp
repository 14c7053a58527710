// Reads arbitrary bytes as a plan's "__changelog.xml", the way opening a
// package does: parsed as XML and loaded into the actual scenario of a
// small plan. A log that loads is then written again, as saving the plan
// would.

#include "App/ZKDocument.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/VFXMLDocument.h"

using namespace zk;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Calendar::setCachedCalendarTimeZone("UTC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    {
        Ref<ZKDocument> document = make<ZKDocument>();
        Ref<ZKScenario> actual = document->project()->actualScenario();
        actual->setIsTrackingChanges(true);
        Ref<VFXMLDocument> log = VFXMLDocument::withData(Data(bytes, bytes + size), nullptr);
        if (log && actual->loadChangeLogData(log, nullptr)) {
            (void)actual->generateChangeLogDataIfModifiedSince(std::nullopt, false, false);
            (void)actual->generateChangeLogDataIfModifiedSince(std::nullopt, true, true);
        }
    }
    RunLoop::main().runUntilIdle();
    return 0;
}
