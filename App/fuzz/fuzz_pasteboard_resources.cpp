// Reads arbitrary bytes as resources another program put on the
// pasteboard, the way a paste into the resource outline does: first as
// contact cards, then as the program's own resource list, each into the
// actual scenario of a small plan.

#include "App/ZKDocument.h"
#include "App/ZKPasteboard.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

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
        ZKScenario& scenario = *document->project()->actualScenario();
        for (const char* type : {TYPasteboardTypeVCard, ZKResourcePasteboardType}) {
            TYMemoryPasteboard pasteboard;
            pasteboard.setData(Data(bytes, bytes + size), type);
            document->undoManager()->beginUndoGrouping();
            (void)ZKResourcePasteboard::readResourcesFromPasteboard(pasteboard, nullptr, scenario);
            document->undoManager()->endUndoGrouping();
        }
    }
    RunLoop::main().runUntilIdle();
    return 0;
}
