// Schedules the bundled example plan (an office move) and prints every
// task's start, end, total slack and whether it is critical, then the plan's
// critical path in the order of its links and dates.
//
//   plan_example              prints the schedule
//   plan_example --write P    also writes the plan as a plan package at P
//
// Dates are shown in UTC whatever the machine's zone, so the output is the
// same everywhere.

#include "examples/ExamplePlan.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKSchedulePrinter.h"
#include "Platform/Foundation/Calendar.h"

#include <cstdio>
#include <cstring>

using namespace zk;

int main(int argc, char** argv)
{
    const char* writePath = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        writePath = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: plan_example [--write PLAN.zklx]\n");
        return 2;
    }
    Calendar::setCachedCalendarTimeZone("UTC");
    Ref<ZKDocument> document = make<ZKDocument>();
    ExamplePlan plan(*document->project());
    printSchedule(plan.project(), plan.scenario(), stdout);
    if (writePath) {
        Error error;
        if (!document->writeToPath(writePath, ZKZarvik2DocumentType, &error)) {
            std::fprintf(stderr, "plan_example: %s\n", error.localizedDescription.c_str());
            return 1;
        }
    }
    return 0;
}
