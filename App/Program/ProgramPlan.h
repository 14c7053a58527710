#pragma once
// Opening the plan a command of the program works on.

#include "Platform/Foundation/Object.h"

#include <string>

namespace zk {

class ZKDocument;
class ZKScenario;

struct ProgramPlan {
    Ref<ZKDocument> document;
    Ref<ZKScenario> actual;
};

// Opens the plan at the path (MS Project files through their filter
// service), with dates in UTC, and lets it finish loading. On failure prints
// the reason (and the end of an import's log) and answers an empty plan.
ProgramPlan openProgramPlan(const std::string& path);

} // namespace zk
