// Reads arbitrary bytes as the XML file of a scenario, the way a plan
// package's scenario member reaches the model: through a placeholder of the
// project that loads it on first request (which also schedules it). A
// scenario that loads is then written again, as saving the plan would, and
// what is written must load again: a save that cannot be reopened loses
// the plan.

#include "App/ZKDocument.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>

using namespace zk;

namespace {

[[noreturn]] void fatal(const char* what, const Error& error)
{
    std::fprintf(stderr, "%s: %s\n", what, error.description().c_str());
    std::abort();
}

void readAndSave(const Data& data)
{
    Ref<ZKDocument> document = make<ZKDocument>();
    ZKProject& project = *document->project();
    auto placeholder = make<ZKScenarioPlaceholder>("Baseline", data);
    placeholder->setFilename("baseline.xml");
    project.insertInScenarioPlaceholders(placeholder, project.scenarioPlaceholders().size());
    Error error;
    if (!placeholder->scenarioInProject(project, &error))
        return;
    std::optional<Data> saved = placeholder->xmlDataWithError(&error, nullptr, std::nullopt, project);
    if (!saved)
        fatal("a loaded scenario cannot be written", error);
    auto reopened = make<ZKScenarioPlaceholder>("Reopened", std::move(*saved));
    project.insertInScenarioPlaceholders(reopened, project.scenarioPlaceholders().size());
    if (!reopened->scenarioInProject(project, &error))
        fatal("a written scenario does not load again", error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Calendar::setCachedCalendarTimeZone("UTC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    readAndSave(Data(bytes, bytes + size));
    RunLoop::main().runUntilIdle();
    return 0;
}
